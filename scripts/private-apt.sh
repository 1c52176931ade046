# Sourced by the scripts that fetch Debian packages for the build and the
# tests without touching the machine's apt state: lists, caches and
# downloads live in a folder of the caller's.
#
# private_apt_options DIR: fills the array private_apt with an apt-get
# command whose state and cache are under DIR. Sources stay the machine's
# own configuration unless the caller adds Dir::Etc options.
private_apt_options() {
  local dir=$1
  mkdir -p "$dir/lists/partial" "$dir/archives/partial"
  private_apt=(apt-get -q
    -o "Dir::State::Lists=$dir/lists"
    -o "Dir::Cache=$dir"
    -o "Dir::Cache::archives=$dir/archives"
    -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
    # Downloads land in folders the unprivileged _apt user may not reach.
    -o "APT::Sandbox::User=root")
}

# machine_source_lines: the source-package entries (deb-src) matching every
# binary archive, suite and component the machine's apt configuration names,
# one per line; nothing when it names none.
machine_source_lines() {
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg signed=
  [ -f "$keyring" ] && signed="[signed-by=$keyring] "
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT) $(TARGET_OF)' 2>/dev/null |
    awk '$4 == "deb" { print $1, $2, $3 }' | sort -u |
    while read -r uri release component; do
      echo "deb-src ${signed}${uri} ${release} ${component}"
    done
}
