"""The plug-in's settings and state files: cp1252, CR LF, [section] and
key=value lines."""


def write_ini(path, sections):
    """sections: {name: [(key, value), ...]} in order."""
    text = []
    for name, pairs in sections.items():
        text.append("[%s]" % name)
        text.extend("%s=%s" % (k, v) for k, v in pairs)
        text.append("")
    with open(path, "wb") as f:
        f.write("\r\n".join(text).encode("cp1252"))


def read_ini(path):
    """{section: {key: value}}, keys in file order; raises on malformed lines."""
    sections = {}
    current = None
    with open(path, "rb") as f:
        raw = f.read().decode("cp1252")
    for number, line in enumerate(raw.splitlines(), 1):
        line = line.strip()
        if not line or line.startswith(";"):
            continue
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1], {})
            continue
        if current is None or "=" not in line:
            raise ValueError("%s:%d: not an INI line: %r" % (path, number, line))
        key, value = line.split("=", 1)
        current[key] = value
    return sections
