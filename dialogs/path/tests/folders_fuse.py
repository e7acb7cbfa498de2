#!/usr/bin/env python3
"""A FUSE file system of empty folders that answers until it is stopped.

Usage: folders_fuse.py MOUNTPOINT FOLDER...   (as root; each FOLDER a path inside, "work/photos")

It speaks the kernel's FUSE protocol on /dev/fuse itself, with no library, and tells the
kernel to keep nothing it learns (no entry or attribute is cached): once the process is
stopped (SIGSTOP), every look at the mount waits, as on a network share whose server has
gone, and whatever was mounted on or bound from its folders stays in place.
"""
import ctypes
import errno
import os
import stat
import struct
import sys

LOOKUP, FORGET, GETATTR, STATFS, RELEASE, GETXATTR, FLUSH, INIT = 1, 2, 3, 17, 18, 22, 25, 26
OPENDIR, READDIR, RELEASEDIR, ACCESS, INTERRUPT, BATCH_FORGET, DESTROY = 27, 28, 29, 34, 36, 42, 38
IN_HEADER = struct.Struct("<IIQQIIIHH")  # len, opcode, unique, nodeid, uid, gid, pid, extlen, padding
OUT_HEADER = struct.Struct("<IiQ")       # len, error, unique


def main():
    mountpoint, folders = sys.argv[1], sys.argv[2:]
    # Node 1 is the root; every folder named (and each folder above it) gets a node.
    nodes = {1: {"name": "", "children": {}}}
    for path in folders:
        parent = 1
        for name in [n for n in path.split("/") if n]:
            children = nodes[parent]["children"]
            if name not in children:
                children[name] = len(nodes) + 1
                nodes[children[name]] = {"name": name, "children": {}}
            parent = children[name]

    fd = os.open("/dev/fuse", os.O_RDWR)
    libc = ctypes.CDLL(None, use_errno=True)
    options = ("fd=%d,rootmode=40000,user_id=0,group_id=0,allow_other" % fd).encode()
    if libc.mount(b"tavrin-folders", os.fsencode(mountpoint), b"fuse.tavrin-folders", 0, options) != 0:
        sys.exit("mount: " + os.strerror(ctypes.get_errno()))

    def attr(node):
        # ino, size, blocks, atime, mtime, ctime, their nanoseconds, mode, nlink, uid, gid,
        # rdev, blksize, flags
        return struct.pack("<QQQQQQIIIIIIIIII", node, 0, 0, 0, 0, 0, 0, 0, 0,
                           stat.S_IFDIR | 0o755, 2 + len(nodes[node]["children"]), 0, 0, 0, 4096, 0)

    def reply(unique, error=0, payload=b""):
        os.write(fd, OUT_HEADER.pack(OUT_HEADER.size + len(payload), -error, unique) + payload)

    while True:
        try:
            request = os.read(fd, 1 << 20)
        except OSError as e:
            if e.errno in (errno.EINTR, errno.EAGAIN, errno.ENOENT):
                continue
            return  # unmounted
        _, opcode, unique, node, *_ = IN_HEADER.unpack_from(request)
        body = request[IN_HEADER.size:]
        if opcode in (FORGET, BATCH_FORGET, INTERRUPT):
            continue  # no reply
        if opcode == INIT:
            major, minor, readahead = struct.unpack_from("<III", body)
            # major, minor, max_readahead, flags, max_background, congestion_threshold,
            # max_write, time_gran, max_pages, map_alignment, flags2, unused[7]
            reply(unique, 0, struct.pack("<IIIIHHIIHHI7I", 7, min(minor, 31), readahead, 0, 16, 12,
                                         128 * 1024, 1, 32, 0, 0, *([0] * 7)))
        elif opcode == LOOKUP:
            name = body.split(b"\0", 1)[0].decode("utf-8", "surrogateescape")
            child = nodes.get(node, {"children": {}})["children"].get(name)
            if child is None:
                reply(unique, errno.ENOENT)
            else:
                # nodeid, generation, entry_valid, attr_valid, their nanoseconds: kept for no time
                reply(unique, 0, struct.pack("<QQQQII", child, 0, 0, 0, 0, 0) + attr(child))
        elif opcode == GETATTR:
            reply(unique, 0, struct.pack("<QII", 0, 0, 0) + attr(node)) if node in nodes else reply(unique, errno.ENOENT)
        elif opcode == OPENDIR:
            reply(unique, 0, struct.pack("<QII", 0, 0, 0))
        elif opcode == READDIR:
            _, offset, size = struct.unpack_from("<QQI", body)
            entries = [(".", node), ("..", 1)] + list(nodes[node]["children"].items())
            out = b""
            for index, (name, ino) in enumerate(entries):
                if index < offset:
                    continue
                raw = name.encode("utf-8", "surrogateescape")
                entry = struct.pack("<QQII", ino, index + 1, len(raw), stat.S_IFDIR >> 12) + raw
                entry += b"\0" * (-len(entry) % 8)
                if len(out) + len(entry) > size:
                    break
                out += entry
            reply(unique, 0, out)
        elif opcode == STATFS:
            reply(unique, 0, struct.pack("<QQQQQIIII6I", 0, 0, 0, len(nodes), 0, 4096, 255, 4096, 0, *([0] * 6)))
        elif opcode in (ACCESS, RELEASEDIR, RELEASE, FLUSH):
            reply(unique)
        elif opcode == DESTROY:
            reply(unique)
            return
        else:
            reply(unique, errno.ENOSYS)


if __name__ == "__main__":
    main()
