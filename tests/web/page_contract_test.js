// The page and the program name the same calls and buffer: page_contract.h, its mirror
// page/contract.js, the port's glue web_library.js, the port's exports and the page's scripts agree.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const WEB = process.env.TAPSPRINT_WEB_SOURCES || path.join(__dirname, '..', '..', 'src', 'platform', 'web');
const read = function (file) { return fs.readFileSync(path.join(WEB, file), 'utf8'); };
const sorted = function (items) { return Array.from(new Set(items)).sort(); };

// The header's two lists: the page's calls as "web_page_NAME ... /* member: ...", the program's exports.
function header() {
  const text = read('page_contract.h');
  const page_part = text.slice(text.indexOf('The program calls the page'), text.indexOf('The page calls the program'));
  const program_part = text.slice(text.indexOf('The page calls the program'));
  const declared = function (part) {
    return Array.from(part.matchAll(/^[a-z][a-z ]*\*? ?\*?(web_[a-z_]+)\(/gm), function (m) { return m[1]; });
  };
  return {
    key_code_size: Number(/#define WEB_KEY_CODE_SIZE (\d+)/.exec(text)[1]),
    page_functions: declared(page_part),
    page_members: Array.from(page_part.matchAll(/\/\* ?([A-Za-z]+):/g), function (m) { return m[1]; }),
    program_functions: declared(program_part),
  };
}

// The mirror, run as the page runs it, with a program whose exports record their calls.
function mirror() {
  const called = [];
  const exports = new Proxy({ HEAPU8: new Uint8Array(64) }, {
    get: function (target, name) {
      if (name in target)
        return target[name];
      return function () { called.push(String(name).replace(/^_/, '')); return 0; };
    },
  });
  const context = { window: {}, Module: exports };
  vm.runInNewContext(read('page/contract.js'), context);
  const contract = context.window.tapsprint_parts.contract;
  for (const name of Object.keys(contract.program))
    contract.program[name](0, 0);
  return { contract: contract, called: called };
}

test('the header names the glue\'s calls and the page\'s members', function () {
  const names = header();
  const glue = read('allegro/web_library.js');
  const glue_functions = Array.from(glue.matchAll(/^ {2}(web_page_[a-z_]+): function/gm), function (m) { return m[1]; });
  const glue_members = Array.from(glue.matchAll(/Module\.page\.([A-Za-z]+)\(/g), function (m) { return m[1]; });
  assert.deepStrictEqual(sorted(glue_functions), sorted(names.page_functions), 'web_library.js against page_contract.h');
  assert.deepStrictEqual(sorted(glue_members), sorted(names.page_members), 'the members web_library.js calls');
  assert.deepStrictEqual(sorted(mirror().contract.page_calls), sorted(names.page_members), 'contract.js page_calls');
});

test('the mirror calls every export the header names, and the port exports just those', function () {
  const names = header();
  const seen = mirror();
  assert.deepStrictEqual(sorted(seen.called), sorted(names.program_functions), 'contract.js against page_contract.h');
  const port = fs.readdirSync(path.join(WEB, 'allegro')).filter(function (file) { return file.endsWith('.c'); })
    .map(function (file) { return read(path.join('allegro', file)); }).join('\n');
  const exported = Array.from(port.matchAll(/^EMSCRIPTEN_KEEPALIVE [^(]*?(web_[a-z_]+)\(/gm), function (m) { return m[1]; });
  assert.deepStrictEqual(sorted(exported), sorted(names.program_functions), 'the port\'s exports');
  assert.strictEqual(seen.contract.KEY_CODE_SIZE, names.key_code_size, 'the key name buffer\'s size');
});

test('only the mirror names the program\'s exports on the page', function () {
  for (const file of fs.readdirSync(path.join(WEB, 'page'))) {
    if (!file.endsWith('.js') || file === 'contract.js')
      continue;
    assert.doesNotMatch(read(path.join('page', file)), /Module\._[a-z]/, 'page/' + file + ' calls the program directly');
  }
});

test('a key name longer than the buffer is cut to fit, with its ending zero', function () {
  const seen = mirror();
  const memory = new Uint8Array(64).fill(0xee);
  const context = { window: {}, Module: { HEAPU8: memory, _web_key_code: function () { return 8; } } };
  vm.runInNewContext(read('page/contract.js'), context);
  context.window.tapsprint_parts.contract.write_key_name('K'.repeat(40));
  const size = seen.contract.KEY_CODE_SIZE;
  assert.strictEqual(memory[8 + size - 1], 0, 'the name ends in the buffer');
  assert.strictEqual(memory[8 + size], 0xee, 'nothing past the buffer is written');
  assert.strictEqual(memory[8 + size - 2], 'K'.charCodeAt(0));
});

// The page's scripts share one namespace, window.tapsprint_parts: each names on its third line the
// parts it takes and the one it gives, takes them in one line at its top, and runs after the
// scripts that give them, in index.html's order, which the build's list of scripts follows.
function page_scripts() {
  const html = read('page/index.html');
  const found = Array.from(html.matchAll(/<script(?: src="([^"]+)"[^>]*)?>([^]*?)<\/script>/g), function (m) {
    return m[1] ? { name: m[1] } : { name: 'index.html', inline: m[2] };
  }).filter(function (script) { return script.name !== 'tapsprint.js'; });
  const generated = fs.readFileSync(path.join(WEB, '..', '..', '..', 'cmake', 'web', 'site_files.cmake'), 'utf8');
  return found.map(function (script) {
    const name = script.name;
    const text = script.inline || (name === 'site-files.js' ? generated : read(path.join('page', name)));
    const said = /\/\/ takes ([a-z_, ]+); gives ([a-z_]+)/.exec(text);
    assert.ok(said, name + ' says what it takes and gives');
    const list = function (words) { return words === 'nothing' ? [] : words.split(/, */); };
    return { name: name, text: text, takes: list(said[1]), gives: list(said[2]) };
  });
}

test('each page script takes only what scripts before it give, and says so', function () {
  const given = new Set();
  for (const script of page_scripts()) {
    if (script.name !== 'site-files.js') {
      const taken = /^ {2}const \{ ([a-z_, ]+) \} = parts;$/m.exec(script.text);
      assert.deepStrictEqual(taken ? taken[1].split(', ') : [], script.takes, script.name + ' takes what it says');
      const uses = Array.from(script.text.matchAll(/parts\.([a-z_]+)(\s*=)?/g), function (m) {
        return m[2] ? 'gives ' + m[1] : 'reads ' + m[1];
      });
      assert.deepStrictEqual(uses, script.gives.map(function (name) { return 'gives ' + name; }),
        script.name + ' touches the namespace only to give its part');
      assert.doesNotMatch(script.text.replace(/window\.tapsprint_parts = window\.tapsprint_parts \|\| \{\}/g, ''),
        /tapsprint_[a-z]/, script.name + ' reaches another script other than through its parts');
    }
    for (const name of script.takes)
      assert.ok(given.has(name), script.name + ' takes ' + name + ', which no script before it gives');
    for (const name of script.gives) {
      assert.ok(!given.has(name), name + ' is given twice');
      given.add(name);
    }
  }
});

test('the build copies every page script, in the page\'s order', function () {
  const cmake = fs.readFileSync(path.join(WEB, '..', '..', '..', 'cmake', 'web.cmake'), 'utf8');
  const listed = /set\(page_scripts ([^)]+)\)/.exec(cmake)[1].trim().split(/\s+/);
  const on_page = page_scripts().map(function (script) { return script.name; })
    .filter(function (name) { return name !== 'site-files.js' && name !== 'index.html'; });
  assert.deepStrictEqual(listed, on_page, 'web.cmake\'s page_scripts against index.html');
  const in_folder = fs.readdirSync(path.join(WEB, 'page')).filter(function (file) {
    return file.endsWith('.js') && file !== 'sound-worklet.js';
  });
  assert.deepStrictEqual(sorted(in_folder), sorted(on_page), 'the page folder\'s scripts against index.html');
});
