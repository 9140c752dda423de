#!/usr/bin/env bash
# Refuses an include that goes up the layers: base/ uses nothing of ours; protocol/ and services/
# use nothing of platform/; platform/ uses nothing of game/, services/ or apps/; game/ uses
# nothing of services/ or apps/; no two folders inside platform/ include each other. Prints each
# wrong include; exits 1 when there is one.
# Usage: scripts/check-layers.sh [source root]
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"

# folder, then the folders its code may not include
rules=(
  "base      platform protocol services game apps"
  "protocol  platform services game apps"
  "services  platform game apps"
  "platform  game services apps"
  "game      services apps"
)

status=0
for rule in "${rules[@]}"; do
  read -r folder forbidden <<<"$rule"
  [[ -d $folder ]] || continue
  pattern=$(tr ' ' '|' <<<"$forbidden")
  # -H: file names even when one file matches; || true: no match is the good case.
  found=$(grep -rHnE --include='*.h' --include='*.hpp' --include='*.cpp' \
    "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($pattern)/" "$folder" || true)
  if [[ -n $found ]]; then
    echo "check-layers: $folder/ may not include $forbidden:" >&2
    echo "$found" >&2
    status=1
  fi
done

# The folders inside platform/ include one another one way only.
if ! command -v python3 >/dev/null; then
  echo "check-layers: no python3, the folders inside platform/ go unchecked" >&2
  exit $status
fi
python3 - <<'PY' || status=1
import os, re, sys
include = re.compile(r'^\s*#\s*include\s*"platform/([^/"]+)/')
uses = {}
for folder in sorted(os.listdir("platform")):
    if not os.path.isdir(os.path.join("platform", folder)):
        continue
    uses[folder] = {}
    for where, _, files in os.walk(os.path.join("platform", folder)):
        for name in files:
            path = os.path.join(where, name)
            for line in open(path, errors="replace"):
                m = include.match(line)
                if m and m.group(1) != folder:
                    uses[folder].setdefault(m.group(1), path)
def reaches(start, goal, seen):
    for nxt in uses.get(start, {}):
        if nxt == goal or (nxt not in seen and (seen.add(nxt) or reaches(nxt, goal, seen))):
            return True
    return False
bad = sorted((a, b) for a in uses for b in uses[a] if reaches(b, a, set()))
for a, b in bad:
    print(f"check-layers: platform/{a} and platform/{b} include each other (directly or through"
          f" others): {uses[a][b]} includes platform/{b}/", file=sys.stderr)
sys.exit(1 if bad else 0)
PY
exit $status
