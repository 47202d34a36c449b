#!/bin/sh
# check_man.sh MANDIR VERSION
# The manual pages: every page lint-clean under mandoc (style level) and,
# if installed, groff; every alias page a single .so that resolves; every
# other page names the library's VERSION and the section of its file name
# in its title line.  A section may have a suffix (3qefgcvt): the page then
# lies in the directory of its number (man3), as installed.
set -u
mandir=$(cd "$1" && pwd)
version=$2
failures=0

fail() {
  failures=$((failures + 1))
  printf 'FAIL %s\n%s\n' "$1" "$2"
}

# A tree like an installed one, where ".so man3/qecvt.3" resolves.
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
ln -s "$mandir" "$tree/man1"
ln -s "$mandir" "$tree/man3"
cd "$tree" || exit 1
have_groff=$(command -v groff || true)
backspace=$(printf '\b')

pages=0
for path in "$mandir"/*.[1-8]*; do
  page=${path##*/}
  section=${page##*.}
  dir=man${section%"${section#?}"}
  first=$(head -n 1 "$path")
  case $first in
    .so\ *)
      # An alias: one line naming a page of this directory, which renders
      # with the alias's name in its NAME section.
      target=${first#.so }
      lines=$(wc -l < "$path")
      if [ "$lines" -ne 1 ] || [ "${target%%/*}" != "$dir" ] ||
         [ ! -f "$mandir/${target#*/}" ] || [ "${target#*/}" = "$page" ]; then
        fail "$page" "not one .so line naming another page here: $first"
        continue
      fi
      name=${page%.*}
      messages=$(mandoc -Tlint -Wwarning "$dir/$page" 2>&1 |
                 grep -v ': WARNING: .so is fragile, better use ln(1): so ')
      rendered=$(mandoc -Tascii "$dir/$page" 2>&1 |
                 sed "s/.$backspace//g" | sed -n '/^NAME/{n;p;}')
      case $rendered in
        *"$name"[,\ ]*) ;;
        *) messages="$messages${messages:+
}NAME does not list $name: $rendered" ;;
      esac
      ;;
    *)
      messages=$(mandoc -Tlint -Wstyle "$dir/$page" 2>&1)
      case $first in
        *"\"qefgcvt $version\""*) ;;
        *) messages="$messages${messages:+
}the title line does not name qefgcvt $version: $first" ;;
      esac
      # mandoc compares the section's number only.
      th_section=$(printf '%s\n' "$first" | awk '{ print $3 }')
      [ "$th_section" = "$section" ] || messages="$messages${messages:+
}the title line's section is '$th_section', the file's $section"
      ;;
  esac
  if [ -n "$have_groff" ]; then
    groff_messages=$(groff -man -rCHECKSTYLE=3 -ww -z "$dir/$page" 2>&1)
    messages="$messages${messages:+${groff_messages:+
}}$groff_messages"
  fi
  pages=$((pages + 1))
  if [ -n "$messages" ]; then
    fail "$page" "$messages"
  else
    echo "ok $page"
  fi
done

[ "$pages" -gt 0 ] || fail "pages" "no pages in $mandir"
[ -n "$have_groff" ] || echo "groff not installed: checked with mandoc only"
[ "$failures" -eq 0 ]
