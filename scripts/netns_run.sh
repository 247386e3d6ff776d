#!/bin/sh
# Runs a command in a private network namespace with only the loopback up.
# As root: unshare --net. Otherwise a user namespace maps us to root first.
if [ "$(id -u)" = 0 ]; then
  exec unshare --net -- sh -c 'ip link set lo up && exec "$@"' netns "$@"
else
  exec unshare -rn -- sh -c 'ip link set lo up && exec "$@"' netns "$@"
fi
