# Shared by the scripts that download from Debian's archive: which archive this machine's own apt sources name.

# The first plain release suite (bookworm, not bookworm-updates or -security) of the machine's sources,
# in either format: one-line "deb [options] URI SUITE COMPONENTS" or deb822 stanzas.
archive_line() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    awk '$1 == "deb" { i = 2; if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                       if ($(i + 1) !~ /-/) { print $i, $(i + 1); exit } }' "$file"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk 'function flush() { if (types ~ /(^| )deb( |$)/ && enabled != "no" && uri != "")
                              { n = split(suites, s, " "); for (k = 1; k <= n; k++)
                                  if (s[k] !~ /-/) { print uri, s[k], keyring; found = 1; exit } }
                            types = uri = suites = keyring = ""; enabled = "yes" }
         /^[ \t]*#/ { next }
         /^[ \t]*$/ { flush(); next }
         tolower($1) == "types:" { sub(/^[^:]*:[ \t]*/, ""); types = $0 }
         tolower($1) == "uris:" { uri = $2 }
         tolower($1) == "suites:" { sub(/^[^:]*:[ \t]*/, ""); suites = $0 }
         tolower($1) == "signed-by:" { keyring = $2 }
         tolower($1) == "enabled:" { enabled = tolower($2) }
         END { if (!found) flush() }' "$file"
  done
}
