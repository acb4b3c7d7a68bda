/*
 * Checks a downloaded program in two separate steps. The first compares class, byte order and
 * machine bytes from the start of the download with those of the running program, without decoding
 * them; read_header_prefix yields a prefix of the right size. The second works on an open
 * descriptor: it decodes the header in the file's own class and byte order, makes sure the header
 * tables fit the file, and only then loads each table and checks the ranges its entries name.
 */
#include "updater/elf_header.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include <vector>

#include "platform/os_error.hpp"

namespace tovren::updater {
namespace {

// The literal is split because a hex escape takes in every hex digit that follows, and the E of
// ELF is one.
constexpr std::string_view elf_magic =
    "\x7f"
    "ELF";
constexpr std::size_t class_offset = 4;
constexpr std::size_t data_offset = 5;
constexpr std::size_t machine_offset = 18;  // two bytes, in the file's own byte order

bool is_elf(std::string_view header) { return header.starts_with(elf_magic); }

}  // namespace

std::expected<void, std::string> check_update_header(std::string_view downloaded, std::string_view running) {
  // A file shorter than the four magic bytes also fails here and is reported as missing its
  // header, not as truncated.
  if (!is_elf(downloaded)) {
    return std::unexpected(std::string("Downloaded update file is not a valid Linux executable (missing ELF header)."));
  }
  if (downloaded.size() < elf_header_prefix_size) {
    return std::unexpected(
        std::string("Downloaded update file is not a valid Linux executable (truncated ELF header)."));
  }
  if (!is_elf(running) || running.size() < elf_header_prefix_size) {
    return std::unexpected(std::string("This launcher's own program is not an ELF file, so the update cannot be checked."));
  }
  // Both prefixes are now known to be long enough for the indexing and substr calls below.
  std::vector<std::string_view> differing;
  if (downloaded[class_offset] != running[class_offset]) differing.emplace_back("class");
  if (downloaded[data_offset] != running[data_offset]) differing.emplace_back("byte order");
  // With another byte order the same machine reads differently; it is a different machine then.
  if (downloaded.substr(machine_offset, 2) != running.substr(machine_offset, 2)) differing.emplace_back("machine");
  if (differing.empty()) return {};
  std::string fields;
  // Joins the names with slashes: a 32-bit x86 file against a 64-bit x86 launcher gives
  // "class/machine differ".
  for (const auto field : differing) fields += (fields.empty() ? "" : "/") + std::string(field);
  return std::unexpected("Downloaded update is for another kind of machine (ELF " + fields +
                         (differing.size() == 1 ? " differs" : " differ") + " from this launcher's).");
}

namespace {

constexpr std::string_view not_valid = "Downloaded update file is not a valid Linux executable (";

std::unexpected<std::string> invalid(std::string_view why) {
  return std::unexpected(std::string(not_valid) + std::string(why) + ").");
}

// Reads `size` bytes at `offset`; false when the file ends first. Errors are the system's.
std::expected<bool, std::string> read_exact(int fd, std::uint64_t offset, void* out, std::size_t size) {
  auto* dest = static_cast<unsigned char*>(out);
  while (size > 0) {
    // pread leaves the descriptor's own file position alone; the loop is needed because it may
    // return fewer bytes than asked.
    const ssize_t got = ::pread(fd, dest, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected("Downloaded update file cannot be read: " + platform::last_os_error_text());
    if (got == 0) return false;
    dest += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

// Fields in the file's own byte order.
struct FieldReader {
  bool little = true;
  std::uint64_t operator()(const unsigned char* p, int bytes) const {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
      // Walks from the most significant byte down: the little-endian bytes 3E 00 are taken as 00,
      // then 3E, giving 62.
      const int at = little ? bytes - 1 - i : i;
      value = (value << 8) | p[at];
    }
    return value;
  }
};

bool inside(std::uint64_t offset, std::uint64_t size, std::uint64_t file_size) {
  // Subtracting after the first test avoids the sum offset + size, which could wrap around 64
  // bits. An empty range may start exactly at the end of the file.
  return offset <= file_size && size <= file_size - offset;
}

// Where a table of `count` entries of `entry_size` lies; false when it does not fit the file.
bool table_inside(std::uint64_t offset, std::uint64_t count, std::uint64_t entry_size, std::uint64_t file_size) {
  if (count == 0) return true;
  // Dividing first bounds the product: in a 1000-byte file at most 17 entries of 56 bytes fit, so
  // the multiplication below cannot overflow.
  if (entry_size == 0 || count > file_size / entry_size) return false;
  return inside(offset, count * entry_size, file_size);
}

constexpr std::uint32_t sht_nobits = 8;
constexpr std::uint16_t et_exec = 2;
constexpr std::uint16_t et_dyn = 3;

}  // namespace

std::expected<void, std::string> check_elf_layout(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::unexpected("Downloaded update file cannot be read: " + platform::last_os_error_text());
  const auto file_size = static_cast<std::uint64_t>(info.st_size);

  unsigned char ident[16];
  auto got = read_exact(fd, 0, ident, sizeof ident);
  if (!got) return std::unexpected(got.error());
  // The length result is tested first, because a short read leaves part of ident unset.
  if (!*got || std::string_view(reinterpret_cast<const char*>(ident), 4) != elf_magic) {
    return invalid(*got ? "missing ELF header" : "truncated ELF header");
  }
  const bool wide = ident[class_offset] == 2;
  if ((ident[class_offset] != 1 && !wide) || (ident[data_offset] != 1 && ident[data_offset] != 2)) {
    return invalid("unknown ELF class or byte order");
  }
  const FieldReader field{ident[data_offset] == 1};
  const std::size_t header_size = wide ? 64 : 52;
  unsigned char header[64];
  got = read_exact(fd, 0, header, header_size);
  if (!got) return std::unexpected(got.error());
  if (!*got) return invalid("truncated ELF header");

  const auto type = static_cast<std::uint16_t>(field(header + 16, 2));
  if (type != et_exec && type != et_dyn) return invalid("it is not a program");
  // File offsets and sizes are 8 bytes wide in the 64-bit class and 4 in the 32-bit one, which
  // also shifts the positions of the fields after them.
  const int word = wide ? 8 : 4;
  const std::uint64_t phoff = field(header + (wide ? 32 : 28), word);
  const std::uint64_t shoff = field(header + (wide ? 40 : 32), word);
  const std::uint64_t phentsize = field(header + (wide ? 54 : 42), 2);
  const std::uint64_t phnum = field(header + (wide ? 56 : 44), 2);
  const std::uint64_t shentsize = field(header + (wide ? 58 : 46), 2);
  const std::uint64_t shnum = field(header + (wide ? 60 : 48), 2);
  const std::size_t min_ph = wide ? 56 : 32;
  const std::size_t min_sh = wide ? 64 : 40;

  // At least one program header is required, while a section count of zero is accepted below.
  // Entries larger than the minimum are allowed and stepped over by their stated size.
  if (phnum == 0 || phentsize < min_ph || !table_inside(phoff, phnum, phentsize, file_size)) {
    return invalid("its program headers lie outside the file");
  }
  if (shnum != 0 && (shentsize < min_sh || !table_inside(shoff, shnum, shentsize, file_size))) {
    return invalid("its section headers lie outside the file");
  }

  // The table was found to fit the file, so this allocation is no larger than the file itself.
  std::vector<unsigned char> table(static_cast<std::size_t>(phnum * phentsize));
  got = read_exact(fd, phoff, table.data(), table.size());
  if (!got) return std::unexpected(got.error());
  for (std::uint64_t i = 0; i < phnum; ++i) {
    const unsigned char* entry = table.data() + i * phentsize;
    // The 64-bit entry places its flags before the offset, which is why the offset sits at 8 and
    // not at 4.
    const std::uint64_t offset = field(entry + (wide ? 8 : 4), word);
    const std::uint64_t size = field(entry + (wide ? 32 : 16), word);
    // Every segment with bytes in the file counts, not only the loaded ones: the interpreter's
    // name and the dynamic table live in their own.
    if (size != 0 && !inside(offset, size, file_size)) return invalid("its segments lie outside the file");
  }

  if (shnum == 0) return {};
  table.assign(static_cast<std::size_t>(shnum * shentsize), 0);
  got = read_exact(fd, shoff, table.data(), table.size());
  if (!got) return std::unexpected(got.error());
  for (std::uint64_t i = 0; i < shnum; ++i) {
    const unsigned char* entry = table.data() + i * shentsize;
    const auto sh_type = static_cast<std::uint32_t>(field(entry + 4, 4));
    const std::uint64_t offset = field(entry + (wide ? 24 : 16), word);
    const std::uint64_t size = field(entry + (wide ? 32 : 20), word);
    // A section of this type takes up no bytes in the file, so its stated size may run past the
    // end.
    if (sh_type != sht_nobits && !inside(offset, size, file_size)) return invalid("its sections lie outside the file");
  }
  return {};
}

std::expected<std::string, std::string> read_header_prefix(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected("Cannot read " + path.string() + ": " + platform::last_os_error_text());
  std::string header(elf_header_prefix_size, '\0');
  std::size_t filled = 0;
  while (filled < header.size()) {
    const ssize_t got = ::read(fd, header.data() + filled, header.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // The text is taken before close, which may overwrite errno.
      const std::string error = platform::last_os_error_text();
      ::close(fd);
      return std::unexpected("Cannot read " + path.string() + ": " + error);
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  ::close(fd);
  // Cut to what was read, so that check_update_header can tell a short file from one padded with
  // zeros.
  header.resize(filled);
  return header;
}

}  // namespace tovren::updater
