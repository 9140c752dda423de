#!/usr/bin/env bash
# Refuses an include that goes up the layers: base/ uses nothing of ours; protocol/ and services/
# use nothing of platform/; platform/ uses nothing of game/, services/ or apps/; game/ uses
# nothing of services/ or apps/. Prints each wrong include; exits 1 when there is one.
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
exit $status
