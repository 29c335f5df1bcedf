#!/usr/bin/env python3
"""Writes the Windows release package of Orvane: a zip file holding the
installer, the installation description and every file the description
lists, with a SHA-256 sum file beside it.

    make_package.py --files-tool TOOL --inf Orvane.inf --from DIR [--from DIR...]
                    --installer Kestrin.exe --version-header orvane_version.h
                    --strip STRIP --out DIR [--source-root DIR]

- The files come from the description, read with the installer's own reader
  (TOOL, kestrin_package_files): each listed name is taken from the first
  --from folder that holds it; a name that none holds stops the package.
  Afterwards TOOL checks the staged package, so the zip holds every file the
  description lists.
- Programs and libraries (.exe, .dll) are packed stripped of their symbols
  and debugging data, keeping the PE header's time stamp of the build (the
  build links without one); text files (.txt, .inf) with CR LF line ends.
- The name is Orvane-VERSION.zip, VERSION the file version of
  orvane_version.h, the plug-in's version resource's source.
- Reproducible: the members are sorted by name, carry one fixed time (from
  SOURCE_DATE_EPOCH, else the time of the source tree's last commit, else
  1980-01-01) and no system-dependent attributes, and are compressed the same
  way each time; so the same inputs give the same bytes.

Prints the package's file name, size and SHA-256.
"""

import argparse
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import time
import zipfile

TEXT_ENDINGS = (".txt", ".inf")
BINARY_ENDINGS = (".exe", ".dll")
ZIP_EPOCH = (1980, 1, 1, 0, 0, 0)  # the earliest time a zip member can carry
VERSION_PARTS = ("MAJOR", "MINOR", "RELEASE", "BUILD")
# PE layout: the offset of the "PE" signature is stored at 0x3C of the file;
# the header's time stamp follows the signature, machine and section count.
PE_OFFSET_FIELD = 0x3C
PE_TIME_STAMP_FIELD = 8
PE_HEADER_READ = 4096


def fail(text):
    sys.stderr.write("make_package: %s\n" % text)
    sys.exit(1)


def read_version(header):
    with open(header, encoding="ascii") as f:
        text = f.read()
    parts = []
    for part in VERSION_PARTS:
        match = re.search(r"^#define ORVANE_VERSION_%s (\d+)\s*$" % part, text, re.M)
        if not match:
            fail("%s defines no ORVANE_VERSION_%s" % (header, part))
        parts.append(match.group(1))
    return ".".join(parts)


def member_time(source_root):
    """The time every member carries, as a zip date_time tuple (UTC)."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH", "").strip()
    if not epoch and source_root:
        try:
            epoch = subprocess.run(
                ["git", "-C", source_root, "log", "-1", "--format=%ct"],
                capture_output=True, text=True, check=True).stdout.strip()
        except (OSError, subprocess.CalledProcessError):
            epoch = ""
    if not epoch:
        return ZIP_EPOCH
    stamp = time.gmtime(int(epoch))[:6]
    return max(stamp, ZIP_EPOCH)


def listed_files(tool, inf, folder=None):
    """The names the description lists, through the installer's reader; with
    folder, the reader also checks that each is there."""
    command = [tool, inf] + ([folder] if folder else [])
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        fail("%s:\n%s" % (" ".join(command), result.stderr.strip()))
    return [line for line in result.stdout.splitlines() if line]


def pe_time_stamp(path):
    """The TimeDateStamp of a PE file's header."""
    with open(path, "rb") as f:
        head = f.read(PE_HEADER_READ)
    (pe_offset,) = struct.unpack_from("<I", head, PE_OFFSET_FIELD)
    if (pe_offset + PE_TIME_STAMP_FIELD + 4 > len(head)
            or head[pe_offset:pe_offset + 4] != b"PE\0\0"):
        fail("%s is no PE file" % path)
    (stamp,) = struct.unpack_from("<I", head, pe_offset + PE_TIME_STAMP_FIELD)
    return stamp


def stage_file(source, target, strip):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    lower = source.lower()
    if lower.endswith(TEXT_ENDINGS):
        with open(source, "rb") as f:
            data = f.read()
        data = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
        with open(target, "wb") as f:
            f.write(data)
    elif lower.endswith(BINARY_ENDINGS):
        # strip writes the time of day into the PE header unless
        # SOURCE_DATE_EPOCH names one: the linked file's own is kept.
        environment = dict(os.environ, SOURCE_DATE_EPOCH=str(pe_time_stamp(source)))
        subprocess.run([strip, "--strip-all", "-o", target, source], check=True,
                       env=environment)
        if pe_time_stamp(target) != pe_time_stamp(source):
            fail("%s: strip changed the time stamp of the PE header" % source)
    else:
        shutil.copyfile(source, target)


def write_zip(stage, path, date_time):
    members = []
    for folder, _, files in os.walk(stage):
        for name in files:
            full = os.path.join(folder, name)
            members.append(os.path.relpath(full, stage).replace(os.sep, "/"))
    temporary = path + ".part"
    with zipfile.ZipFile(temporary, "w") as archive:
        for name in sorted(members):
            info = zipfile.ZipInfo(name, date_time)
            info.create_system = 0  # MS-DOS: no Unix permissions in the member
            info.external_attr = 0
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(stage, name), "rb") as f:
                archive.writestr(info, f.read(), compresslevel=9)
    os.replace(temporary, path)
    return sorted(members)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--files-tool", required=True)
    parser.add_argument("--inf", required=True)
    parser.add_argument("--from", dest="sources", action="append", required=True)
    parser.add_argument("--installer", required=True)
    parser.add_argument("--version-header", required=True)
    parser.add_argument("--strip", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--source-root")
    args = parser.parse_args()

    version = read_version(args.version_header)
    name = "Orvane-%s.zip" % version
    stage = os.path.join(args.out, "Orvane-%s" % version)
    shutil.rmtree(stage, ignore_errors=True)
    os.makedirs(stage)

    for listed in listed_files(args.files_tool, args.inf):
        for folder in args.sources:
            source = os.path.join(folder, listed)
            if os.path.isfile(source):
                break
        else:
            fail("%s lists %s, which is in none of: %s"
                 % (args.inf, listed, ", ".join(args.sources)))
        stage_file(source, os.path.join(stage, listed), args.strip)
    inf = os.path.join(stage, os.path.basename(args.inf))
    stage_file(args.inf, inf, args.strip)
    stage_file(args.installer, os.path.join(stage, os.path.basename(args.installer)),
               args.strip)
    listed_files(args.files_tool, inf, stage)

    path = os.path.join(args.out, name)
    members = write_zip(stage, path, member_time(args.source_root))
    with open(path, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    with open(path + ".sha256", "w", encoding="ascii", newline="\n") as f:
        f.write("%s  %s\n" % (digest, name))
    print("package: %s" % path)
    print("  members: %s" % " ".join(members))
    print("  size: %d bytes" % os.path.getsize(path))
    print("  sha256: %s" % digest)


if __name__ == "__main__":
    main()
