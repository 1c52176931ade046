#!/usr/bin/env bash
# Installs the browser tests' npm packages into tests/web/node_modules from the lockfile, only
# when they are missing or older than the lockfile or package.json. The tests drive the system's
# Chromium (scripts/setup.sh installs it): no package here downloads a browser, and install
# scripts are not run.
set -euo pipefail
root=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
web=$root/tests/web

for tool in node npm; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "web-test-deps: $tool is missing; the browser tests need Node.js and npm (on Debian: apt-get install nodejs npm)" >&2
    exit 1
  fi
done

# npm writes node_modules/.package-lock.json on every install: its age is the install's.
stamp=$web/node_modules/.package-lock.json
if [ -f "$stamp" ] && [ ! "$web/package-lock.json" -nt "$stamp" ] && [ ! "$web/package.json" -nt "$stamp" ]; then
  exit 0
fi

cd "$web"
echo "web-test-deps: installing the browser tests' packages (npm ci in tests/web)"
if ! npm ci --ignore-scripts --no-audit --no-fund; then
  echo "web-test-deps: npm ci failed in $web; the browser tests cannot run without its packages" >&2
  exit 1
fi
# npm ci keeps the lockfile's time: mark this install as newer than it.
touch "$stamp"
