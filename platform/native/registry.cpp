// Native backend: a registry kept in memory and, when a file is set, in that
// file. Every change is written to a temporary file that then replaces the
// store file, so a reader never sees half a store. A store file changed by
// another process is read again before the next access; writers of several
// processes take turns through a lock file beside it.
//
// File format (text, one item a line, fields separated by TAB, bytes below
// 0x20, "%" and DEL written as %XX):
//   OrvaneRegistry 1
//   K <root> <key path>      a key (the root itself has an empty path)
//   D <name> <decimal>       a DWORD value of the last key
//   S <name> <text>          a string value of the last key
#include "platform/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>

#include "platform/common/text.h"

namespace plat::registry {
namespace {

using common::EqualNoCase;

// A value is a DWORD when isDword is set, binary when isBinary is set, and a string when neither;
// the writers here never set both.
struct Value {
  std::string name;
  bool isDword = false;
  std::uint32_t dword = 0;
  std::string text;  // a string, or the bytes of binary data
  bool isBinary = false;
};

// Names compare without regard to case, and a key or value keeps the spelling it was first stored
// with.
struct Key {
  std::string name;
  std::vector<Key> subKeys;  // in stored order
  std::vector<Value> values;

  Key* SubKey(std::string_view wanted) {
    for (Key& k : subKeys) {
      if (EqualNoCase(k.name, wanted)) return &k;
    }
    return nullptr;
  }
  Value* FindValue(std::string_view wanted) {
    for (Value& v : values) {
      if (EqualNoCase(v.name, wanted)) return &v;
    }
    return nullptr;
  }
};

constexpr int kRootCount = 3;
// Root r is stored under the name at index r, so the file format depends on this order.
constexpr const char* kRootNames[kRootCount] = {"HKCU", "HKLM", "HKCR"};

using Tree = std::array<Key, kRootCount>;

std::vector<std::string> SplitKey(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// An empty path yields the root key; a missing part yields nullptr and nothing is created.
Key* Find(Tree& tree, Root root, std::string_view path) {
  Key* key = &tree[static_cast<int>(root)];
  for (const std::string& part : SplitKey(path)) {
    key = key->SubKey(part);
    if (!key) return nullptr;
  }
  return key;
}

// Missing parts are appended; push_back can move sibling keys, so pointers into subKeys taken
// earlier may dangle.
Key& FindOrCreate(Key& top, const std::vector<std::string>& parts) {
  Key* key = &top;
  for (const std::string& part : parts) {
    Key* next = key->SubKey(part);
    if (!next) {
      key->subKeys.push_back(Key{part, {}, {}});
      next = &key->subKeys.back();
    }
    key = next;
  }
  return *key;
}

// Bytes below 0x20, '%' and DEL become %XX, so a tab becomes %09 and a line break %0A, and no
// field or line separator stays in the text.
std::string Escape(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c == '%' || c == 0x7F) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' followed by fewer than two characters is kept as it is.
    if (text[i] == '%' && i + 2 < text.size()) {
      out +=
          static_cast<char>(std::strtol(std::string(text.substr(i + 1, 2)).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = line.find('\t', start);
    fields.push_back(line.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return fields;
    start = end + 1;
  }
}

// A key's K line is followed at once by its values and then by its sub-keys, depth first, matching
// Parse's rule that values belong to the last key; an empty key still gets its line and so
// survives a reload.
void WriteKey(std::ostream& out, const char* root, const std::string& path, const Key& key) {
  out << "K\t" << root << '\t' << Escape(path) << '\n';
  for (const Value& v : key.values) {
    if (v.isDword) {
      out << "D\t" << Escape(v.name) << '\t' << v.dword << '\n';
    } else if (v.isBinary) {
      // B lines carry binary data escaped like text; Parse reads them alongside D and S.
      out << "B\t" << Escape(v.name) << '\t' << Escape(v.text) << '\n';
    } else {
      out << "S\t" << Escape(v.name) << '\t' << Escape(v.text) << '\n';
    }
  }
  for (const Key& sub : key.subKeys) {
    // A direct child of the root has just its name as path, so no path begins with a backslash.
    WriteKey(out, root, path.empty() ? sub.name : path + "\\" + sub.name, sub);
  }
}

std::string Serialize(const Tree& tree) {
  std::ostringstream out;
  out << "OrvaneRegistry 1\n";
  // All three roots are written, empty ones included.
  for (int r = 0; r < kRootCount; ++r) WriteKey(out, kRootNames[r], "", tree[r]);
  return out.str();
}

// The header line, lines of unknown kind and lines without exactly three fields are skipped.
Tree Parse(std::istream& in) {
  Tree tree;
  Key* current = nullptr;
  std::string line;
  while (std::getline(in, line)) {
    auto fields = SplitTabs(line);
    // A K line with an unknown root clears current, so the values after it are dropped.
    if (fields.size() == 3 && fields[0] == "K") {
      current = nullptr;
      for (int r = 0; r < kRootCount; ++r) {
        if (fields[1] == kRootNames[r]) {
          // FindOrCreate makes a repeated K line for the same path add to the key already built.
          current = &FindOrCreate(tree[r], SplitKey(Unescape(fields[2])));
        }
      }
    } else if (fields.size() == 3 && current &&
               (fields[0] == "D" || fields[0] == "S" || fields[0] == "B")) {
      std::string name = Unescape(fields[1]);
      // A value named twice under one key ends with its last line.
      Value* value = current->FindValue(name);
      if (!value) {
        current->values.push_back(Value{name, false, 0, {}});
        value = &current->values.back();
      }
      value->isDword = fields[0] == "D";
      value->isBinary = fields[0] == "B";
      if (value->isDword) {
        // strtoul gives 0 for a field without digits, and the result is cut to 32 bits.
        value->dword =
            static_cast<std::uint32_t>(std::strtoul(std::string(fields[2]).c_str(), nullptr, 10));
        value->text.clear();
      } else {
        value->text = Unescape(fields[2]);
      }
    }
  }
  return tree;
}

// What identifies one version of the store file.
struct FileStamp {
  // A fresh FileStamp equals the stamp of a missing file, so a missing file matches one never
  // read.
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  // Device and inode tell a file replaced by rename from one changed in place, even when size and
  // time agree.
  bool operator==(const FileStamp& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
  }
};

FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return stamp;
  stamp.exists = true;
  stamp.device = info.st_dev;
  stamp.inode = info.st_ino;
  stamp.size = info.st_size;
  stamp.modified = info.st_mtim;
  return stamp;
}

// One mutex orders all threads of this process; across processes only writers coordinate, through
// FileLock.
class Store {
 public:
  // Runs `read` on the current tree.
  template <typename F>
  auto Read(F read) {
    std::lock_guard lock(mutex_);
    // Prepare rereads the file if another process has replaced it since the last access.
    Prepare();
    return read(tree_);
  }

  // Runs `change` on a copy of the tree; it returns false when it changed
  // nothing. The copy replaces the tree once it is saved.
  bool Write(const std::function<bool(Tree&)>& change) {
    std::lock_guard lock(mutex_);
    Prepare();
    // The lock is taken after Prepare and the tree refreshed again under it, so a change saved
    // while waiting becomes the base of this one.
    FileLock fileLock(file_);
    Refresh();
    // The change works on a copy, so a failed save leaves tree_ as it was.
    Tree changed = tree_;
    // With nothing changed no file is written and the result is still true, so the public writers
    // report only a failed save.
    if (!change(changed)) return true;
    if (!Save(changed)) return false;
    tree_ = std::move(changed);
    return true;
  }

  void SetFile(const std::string& path) {
    std::lock_guard lock(mutex_);
    // With prepared_ set, the environment variable is not consulted afterwards.
    prepared_ = true;
    Use(path);
  }

 private:
  // Holds an exclusive lock on "<file>.lock" while a change is written.
  class FileLock {
   public:
    explicit FileLock(const std::string& file) {
      if (file.empty()) return;
      // A separate lock file is used because each save renames a new file over the store, so a
      // lock on the store file itself would stay on the replaced inode.
      fd_ = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
      // Blocks until no other process holds the lock; when the file cannot be opened the change
      // goes ahead unlocked.
      if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~FileLock() {
      if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

   private:
    int fd_ = -1;
  };

  // At first use without SetRegistryFile, the environment may name the file.
  void Prepare() {
    if (prepared_) {
      Refresh();
      return;
    }
    prepared_ = true;
    const char* env = std::getenv("ORVANE_REGISTRY_FILE");
    // Without the variable the path is empty and the store lives in memory only.
    Use(env ? env : "");
  }

  void Use(const std::string& path) {
    file_ = path;
    // Tree and stamp are cleared so Refresh reads the new file; when it does not exist, both
    // stamps match and the tree stays empty.
    tree_ = Tree();
    stamp_ = FileStamp();
    Refresh();
  }

  // Reads the file again when it is not the version read or written last.
  void Refresh() {
    if (file_.empty()) return;
    FileStamp now = StampOf(file_);
    if (now == stamp_) return;
    std::ifstream in(file_, std::ios::binary);
    // A file that vanished or cannot be opened becomes an empty tree.
    tree_ = in ? Parse(in) : Tree();
    stamp_ = now;
  }

  bool Save(const Tree& tree) {
    if (file_.empty()) return true;
    // The process id in the name keeps writers of different processes off each other's temporary
    // file; threads are already serialized by mutex_.
    const std::string temp = file_ + ".tmp" + std::to_string(::getpid());
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out << Serialize(tree);
      // close flushes, so a failed final write shows in fail().
      out.close();
      if (out.fail()) {
        std::remove(temp.c_str());
        return false;
      }
    }
    // rename replaces the store in one step, so readers see either the old file or the new one.
    if (std::rename(temp.c_str(), file_.c_str()) != 0) {
      std::remove(temp.c_str());
      return false;
    }
    // The stamp of this save is kept so the next Refresh does not read back what was just written.
    stamp_ = StampOf(file_);
    return true;
  }

  std::mutex mutex_;
  bool prepared_ = false;
  std::string file_;
  Tree tree_;
  FileStamp stamp_;
};

Store& TheStore() {
  // Allocated once and never destroyed, so calls made during static destruction still find the
  // store.
  static Store* store = new Store;
  return *store;
}

}  // namespace

std::optional<uint32_t> ReadDword(Root root, std::string_view key, std::string_view value) {
  return TheStore().Read([&](Tree& tree) -> std::optional<uint32_t> {
    Key* k = Find(tree, root, key);
    Value* v = k ? k->FindValue(value) : nullptr;
    // A string or binary value under the name gives nullopt, not a conversion.
    if (!v || !v->isDword) return std::nullopt;
    return v->dword;
  });
}

std::optional<std::string> ReadString(Root root, std::string_view key, std::string_view value) {
  return TheStore().Read([&](Tree& tree) -> std::optional<std::string> {
    Key* k = Find(tree, root, key);
    Value* v = k ? k->FindValue(value) : nullptr;
    if (!v || v->isDword || v->isBinary) return std::nullopt;
    return v->text;
  });
}

namespace {
bool WriteValue(Root root, std::string_view key, const Value& data) {
  return TheStore().Write([&](Tree& tree) {
    Key& k = FindOrCreate(tree[static_cast<int>(root)], SplitKey(key));
    Value* v = k.FindValue(data.name);
    if (!v) {
      k.values.push_back(data);
      return true;
    }
    // Writing the same type and data again changes nothing and so saves nothing.
    if (v->isDword == data.isDword && v->isBinary == data.isBinary && v->dword == data.dword &&
        v->text == data.text) {
      return false;
    }
    // The stored spelling is kept: writing "WIDTH" over "Width" leaves the name "Width".
    std::string name = v->name;
    *v = data;
    v->name = name;
    return true;
  });
}
}  // namespace

bool WriteDword(Root root, std::string_view key, std::string_view value, uint32_t data) {
  return WriteValue(root, key, Value{std::string(value), true, data, {}});
}

bool WriteString(Root root, std::string_view key, std::string_view value, std::string_view data) {
  return WriteValue(root, key, Value{std::string(value), false, 0, std::string(data)});
}

bool WriteBinary(Root root, std::string_view key, std::string_view value, std::string_view data) {
  Value binary{std::string(value), false, 0, std::string(data)};
  // Binary bytes go in text and are told apart from a string only by isBinary.
  binary.isBinary = true;
  return WriteValue(root, key, binary);
}

std::optional<std::string> ReadBinary(Root root, std::string_view key, std::string_view value) {
  return TheStore().Read([&](Tree& tree) -> std::optional<std::string> {
    Key* k = Find(tree, root, key);
    Value* v = k ? k->FindValue(value) : nullptr;
    if (!v || !v->isBinary) return std::nullopt;
    return v->text;
  });
}

bool KeyExists(Root root, std::string_view key) {
  return TheStore().Read([&](Tree& tree) { return Find(tree, root, key) != nullptr; });
}

bool CreateKey(Root root, std::string_view key) {
  return TheStore().Write([&](Tree& tree) {
    // An existing key counts as no change; CreateKey still returns true.
    if (Find(tree, root, key)) return false;
    FindOrCreate(tree[static_cast<int>(root)], SplitKey(key));
    return true;
  });
}

bool DeleteKeyTree(Root root, std::string_view key) {
  return TheStore().Write([&](Tree& tree) {
    std::vector<std::string> parts = SplitKey(key);
    // An empty path, or one of only backslashes, names the root, which is emptied but kept.
    if (parts.empty()) {  // the root itself: empty it
      Key& top = tree[static_cast<int>(root)];
      if (top.subKeys.empty() && top.values.empty()) return false;
      top.subKeys.clear();
      top.values.clear();
      return true;
    }
    Key* parent = &tree[static_cast<int>(root)];
    // Walks to the parent of the last part; a missing part leaves parent null and nothing is
    // deleted.
    for (std::size_t i = 0; i + 1 < parts.size() && parent; ++i) parent = parent->SubKey(parts[i]);
    if (!parent) return false;
    // Removes every case-insensitive match of the last part together with its whole subtree.
    return std::erase_if(parent->subKeys,
                         [&](const Key& k) { return EqualNoCase(k.name, parts.back()); }) > 0;
  });
}

bool DeleteValue(Root root, std::string_view key, std::string_view value) {
  return TheStore().Write([&](Tree& tree) {
    Key* k = Find(tree, root, key);
    if (!k) return false;
    return std::erase_if(k->values, [&](const Value& v) { return EqualNoCase(v.name, value); }) > 0;
  });
}

std::vector<std::string> SubKeys(Root root, std::string_view key) {
  return TheStore().Read([&](Tree& tree) {
    std::vector<std::string> names;
    if (Key* k = Find(tree, root, key)) {
      // Names come in stored order with their stored spelling.
      for (const Key& sub : k->subKeys) names.push_back(sub.name);
    }
    return names;
  });
}

// Replaces the tree with the contents of path, or an empty in-memory tree when path is empty; from
// then on the environment variable is not consulted.
void SetRegistryFile(const std::string& path) { TheStore().SetFile(path); }

}  // namespace plat::registry
