// A small classic WebDriver client over HTTP (node's own fetch), for WebKitGTK's WebKitWebDriver: starts
// the driver, opens its MiniBrowser, and gives a page with what web_lib.js drives a game through.
'use strict';

const { spawn } = require('node:child_process');
const net = require('node:net');
const { poll_until } = require('./web_lib');

// WebDriver's code points for the keys the game is played with; other keys are their own character.
const KEYS = {
  Space: '\uE00D', Escape: '\uE00C', Enter: '\uE007', Tab: '\uE004',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
};

function key_value(key) {
  return KEYS[key] || key;
}

async function free_port() {
  const server = net.createServer();
  await new Promise(function (resolve) { server.listen(0, '127.0.0.1', resolve); });
  const port = server.address().port;
  await new Promise(function (resolve) { server.close(resolve); });
  return port;
}

async function request(base, method, url_path, body) {
  const response = await fetch(base + url_path, {
    method: method,
    headers: { 'Content-Type': 'application/json; charset=utf-8' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = await response.json();
  if (!response.ok || (answer.value && answer.value.error))
    throw new Error(method + ' ' + url_path + ': ' + answer.value.error + ': ' + answer.value.message);
  return answer.value;
}

// Starts the driver (COMMAND --port) on a free port of 127.0.0.1 and waits until it takes sessions.
async function start_driver(command, timeout) {
  const port = await free_port();
  const driver = spawn(command, ['--host=127.0.0.1', '--port=' + port], { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  driver.stdout.on('data', function (bytes) { output += bytes; });
  driver.stderr.on('data', function (bytes) { output += bytes; });
  let exited = false;
  driver.on('exit', function () { exited = true; });
  driver.on('error', function (error) { exited = true; output += String(error); });
  const base = 'http://127.0.0.1:' + port;
  const until = Date.now() + timeout;
  for (;;) {
    try {
      const status = await request(base, 'GET', '/status');
      if (status.ready)
        break;
    } catch (error) {
      // not listening yet
    }
    if (exited || Date.now() > until)
      throw new Error(command + ' did not start: ' + output.trim());
    await new Promise(function (resolve) { setTimeout(resolve, 100); });
  }
  return {
    base: base,
    output: function () { return output; },
    stop: async function () {
      if (exited)
        return;
      const gone = new Promise(function (resolve) { driver.on('exit', resolve); });
      driver.kill('SIGTERM');
      await gone;
    },
  };
}

// A session in the driver's browser, as a page: evaluate(function or expression, ...arguments) runs in
// the page and returns what it returns (promises awaited), waitForFunction polls an expression,
// keyboard presses real keys; actions(list) sends a whole list of key actions in one call.
async function open_session(driver, capabilities) {
  const session = await request(driver.base, 'POST', '/session', { capabilities: { alwaysMatch: capabilities || {} } });
  const at = '/session/' + session.sessionId;
  const call = function (method, url_path, body) { return request(driver.base, method, at + url_path, body); };
  const page = {
    capabilities: session.capabilities,
    goto: function (url) { return call('POST', '/url', { url: url }); },
    set_window: function (width, height) { return call('POST', '/window/rect', { width: width, height: height }); },
    // The result comes back as one JSON string: the driver now and then fails to parse a large array.
    evaluate: async function (body, ...args) {
      const value = typeof body === 'function' ? '(' + body + ').apply(null, arguments)' : '(' + body + ')';
      const script = 'return Promise.resolve(' + value + ').then(function (value) { return JSON.stringify(value); });';
      const json = await call('POST', '/execute/sync', { script: script, args: args });
      return json === null || json === undefined ? undefined : JSON.parse(json);
    },
    waitForFunction: function (expression, options) { return poll_until(page.evaluate, expression, options); },
    // actions: [['down', key], ['up', key], ['pause', ms]...], performed in order by the driver.
    actions: function (list) {
      const actions = list.map(function (action) {
        if (action[0] === 'pause')
          return { type: 'pause', duration: action[1] };
        return { type: action[0] === 'down' ? 'keyDown' : 'keyUp', value: key_value(action[1]) };
      });
      return call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: actions }] });
    },
    screenshot: async function () { return Buffer.from(await call('GET', '/screenshot'), 'base64'); },
    close: function () { return call('DELETE', ''); },
  };
  page.keyboard = {
    down: function (key) { return page.actions([['down', key]]); },
    up: function (key) { return page.actions([['up', key]]); },
  };
  return page;
}

module.exports = { start_driver, open_session };
