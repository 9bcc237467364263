#!/usr/bin/env bash
# Installs the build tree $1 into a temporary prefix and checks what a desktop
# needs: programs, shipped data, desktop entry, icons, MIME type, AppStream
# metadata and man pages; then runs the installed programs. $2: the test corpus.
set -euo pipefail
build=$1
corpus=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/versilla bin/versilla-cli \
         share/versilla/data/Versilla.dbf share/versilla/data/Objekte.dbf share/versilla/data/Messages.dbf \
         share/versilla/data/texte0.dbf share/versilla/data/tempo0.dbf \
         share/versilla/data/help/0/1001.html share/versilla/data/help/1/1001.html \
         share/applications/versilla.desktop share/metainfo/io.github.versilla.Versilla.metainfo.xml \
         share/mime/packages/versilla.xml share/icons/hicolor/scalable/apps/versilla.svg \
         share/man/man1/versilla.1 share/man/man1/versilla-cli.1; do
  [ -e "$prefix/$f" ] || fail "$f not installed"
done
for size in 16 22 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/versilla.png
  [ -e "$png" ] || fail "icon ${size}x${size} not installed"
  # The PNG header holds width and height as big-endian words at bytes 16 and 20.
  dims=$(od -An -tx1 -j16 -N8 "$png" | tr -d ' \n')
  [ "$dims" = "$(printf '%08x%08x' "$size" "$size")" ] || fail "icon ${size}x${size} is $dims"
done
# Working files of a build tree the editor ran in stay out.
if find "$prefix/share/versilla/data" -name 'Sylo*' -o -name 'texte.*' -o -name 'tempo.*' | grep -q .; then
  fail "working tables installed"
fi

desktop-file-validate "$prefix/share/applications/versilla.desktop"
grep -q '^MimeType=.*audio/midi;.*audio/x-karaoke;' "$prefix/share/applications/versilla.desktop" || fail "MimeType"
appstreamcli validate --no-net "$prefix/share/metainfo/io.github.versilla.Versilla.metainfo.xml" >/dev/null

# The MIME package: a database built from it names .kar files as karaoke.
mkdir -p "$work/mime/packages"
cp "$prefix/share/mime/packages/versilla.xml" "$work/mime/packages/"
update-mime-database "$work/mime" 2>/dev/null
grep -q 'audio/x-karaoke:\*\.kar' "$work/mime/globs2" || fail ".kar not recognised"

for page in versilla versilla-cli; do
  out=$(MANWIDTH=80 man -l "$prefix/share/man/man1/$page.1" 2>&1 >/dev/null) || fail "man $page"
  [ -z "$out" ] || fail "man $page warns: $out"
done

# The installed command-line program on a corpus song.
json=$("$prefix/bin/versilla-cli" lyrics "$corpus/real/dmidiplayer/twinkle.kar")
echo "$json" | grep -q '"rows"' || fail "versilla-cli lyrics gave no rows"
"$prefix/bin/versilla-cli" rewrite "$corpus/real/dmidiplayer/Schubert_Standchen.mid" "$work/out.mid"
[ -s "$work/out.mid" ] || fail "versilla-cli rewrite wrote nothing"

# The installed editor answers without a build tree around it.
"$prefix/bin/versilla" --help | grep -q -- '--data' || fail "versilla --help"

# Started without --data it makes its data folder from the shipped tables; a
# second start with a song hands the song to it and ends at once.
export XDG_DATA_HOME=$work/home-data XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
(cd "$work" && exec "$prefix/bin/versilla") >"$work/first.log" 2>&1 &
first=$!
for _ in $(seq 100); do
  [ -S "$XDG_RUNTIME_DIR/Versilla.socket" ] && break
  sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/Versilla.socket" ] || { kill "$first" 2>/dev/null; cat "$work/first.log" >&2; fail "the editor does not listen"; }
[ -e "$XDG_DATA_HOME/versilla/Versilla.dbf" ] || { kill "$first"; fail "no data folder in XDG_DATA_HOME"; }
rc=0
(cd "$work" && timeout 20 "$prefix/bin/versilla" "$corpus/real/dmidiplayer/twinkle.kar") || rc=$?
kill "$first" 2>/dev/null || true
wait "$first" 2>/dev/null || true
[ "$rc" -eq 0 ] || fail "the second start did not hand its song over (exit $rc)"
echo "install tree ok"
