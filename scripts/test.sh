#!/usr/bin/env bash
# Builds everything (installing what it needs) and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# A real print queue for the printing tests: CUPS with its PDF printer, in a queue of
# the tests' own whose jobs land in a folder of its own. There is no service manager
# here, so the daemon is started by hand.
if command -v cupsd >/dev/null 2>&1; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  pgrep -x cupsd >/dev/null || $SUDO /usr/sbin/cupsd || true
  for _ in 1 2 3 4 5 6 7 8 9 10; do lpstat -r >/dev/null 2>&1 && break; sleep 1; done
  # The PDF printer reads cups-pdf-NAME.conf for a queue whose device is cups-pdf:/NAME.
  conf=/etc/cups/cups-pdf-korimbo-ruva-test.conf
  [ -d /var/spool/cups-pdf/korimbo-ruva-test ] ||
    $SUDO mkdir -p -m 1777 /var/spool/cups-pdf/korimbo-ruva-test
  if [ ! -f "$conf" ]; then
    printf '%s\n' 'Out /var/spool/cups-pdf/korimbo-ruva-test/${USER}' 'Grp lpadmin' |
      $SUDO tee "$conf" >/dev/null
  fi
  lpstat -v KorimboRuvaTest >/dev/null 2>&1 ||
    $SUDO lpadmin -p KorimboRuvaTest -E -v cups-pdf:/korimbo-ruva-test \
      -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd >/dev/null 2>&1 || true
fi

# A throwaway PostgreSQL server for the tests of the server engine, stopped at the end;
# without the server's programs those tests say they were skipped.
root=$(pwd)
pgdir=$(mktemp -d /tmp/kr-test-pg.XXXXXX)
if KR_TEST_PG=$(bash scripts/pg-server.sh start "$pgdir"); then
  export KR_TEST_PG
  trap 'bash "$root/scripts/pg-server.sh" stop "$pgdir"; rm -rf "$pgdir"' EXIT
else
  echo "PostgreSQL half skipped: no test server could be started."
  rm -rf "$pgdir"
fi

export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j2
