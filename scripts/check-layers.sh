#!/usr/bin/env bash
# scripts/check-layers.sh [ROOT]: the includes that keep the layers apart, which the link graph cannot
# show (the lock link links the core, and the core holds the base screens):
# - the lock link (Classes/Ble) includes nothing of the screen layer: Platform/UIKit, the base screens
#   (Classes/Core/Screens), the views or the feature screens; it reaches screens through ScreenServices,
#   model_request and callbacks its owners give it;
# - the lock domain (Classes/Domain), which the feature libraries share, includes no feature's screens
#   (Classes/ViewControllers);
# - the protocol (Protocol) and the peers (Peers) include nothing of the application (Classes).
# Default ROOT: the repository. Exit status 1 names each include that breaks a rule.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
broken=0
# check FOLDER RULE PATTERN: no source file below FOLDER includes a path that PATTERN matches.
check() {
  local folder=$1 rule=$2 pattern=$3
  [ -d "$root/$folder" ] || return 0
  while IFS= read -r hit; do
    echo "${hit#"$root"/}: $rule" >&2
    broken=1
  done < <(grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($pattern)" \
             "$root/$folder" || true)
}
check Classes/Ble "the lock link includes a screen" \
  'Platform/UIKit/|Classes/Core/Screens/|Classes/Views/|Classes/ViewControllers/'
check Classes/Domain "the lock domain includes a feature" 'Classes/ViewControllers/'
check Protocol "the protocol includes the application or a peer" 'Classes/|Peers/'
check Peers "a peer includes the application" 'Classes/'
exit "$broken"
