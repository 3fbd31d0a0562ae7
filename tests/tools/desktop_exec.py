#!/usr/bin/python3
"""Prints the command of a desktop entry's Exec line, one argument per NUL-terminated field, read as
desktop launchers do: the key file's string escapes first, then the quoting of arguments; field codes
(%f, %u, ...) are dropped, as when the entry is started without files."""
import sys

STRING_ESCAPES = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
QUOTED_ESCAPES = "\"`$\\"


def exec_value(path):
    in_entry = False
    with open(path, encoding="utf-8") as entry:
        for line in entry:
            line = line.rstrip("\n")
            if line.startswith("["):
                in_entry = line == "[Desktop Entry]"
            elif in_entry and line.startswith("Exec="):
                return line[len("Exec="):]
    sys.exit("desktop_exec: %s has no Exec line" % path)


def unescape_string(value):
    out, i = [], 0
    while i < len(value):
        if value[i] == "\\":
            if i + 1 == len(value) or value[i + 1] not in STRING_ESCAPES:
                sys.exit("desktop_exec: invalid escape in the Exec value: %r" % value)
            out.append(STRING_ESCAPES[value[i + 1]])
            i += 2
        else:
            out.append(value[i])
            i += 1
    return "".join(out)


def split_arguments(command):
    arguments, current, has_current, i = [], [], False, 0
    while i < len(command):
        c = command[i]
        if c == " ":
            if has_current:
                arguments.append("".join(current))
            current, has_current = [], False
        elif c == '"':
            has_current = True
            i += 1
            while i < len(command) and command[i] != '"':
                if command[i] == "\\" and i + 1 < len(command) and command[i + 1] in QUOTED_ESCAPES:
                    i += 1
                elif command.startswith("%%", i):
                    i += 1
                elif command[i] == "\\":
                    sys.exit("desktop_exec: a backslash in quotes escapes nothing: %r" % command)
                current.append(command[i])
                i += 1
            if i == len(command):
                sys.exit("desktop_exec: unterminated quote: %r" % command)
        elif c == "%":
            if i + 1 == len(command):
                sys.exit("desktop_exec: a lone %% ends the command: %r" % command)
            if command[i + 1] == "%":
                current.append("%")
                has_current = True
            i += 1
        else:
            current.append(c)
            has_current = True
        i += 1
    if has_current:
        arguments.append("".join(current))
    return arguments


for argument in split_arguments(unescape_string(exec_value(sys.argv[1]))):
    sys.stdout.write(argument + "\0")
