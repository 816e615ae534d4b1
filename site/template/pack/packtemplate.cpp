// Packs the template's files into its zip with the version as the archive comment:
//   corv_packtemplate SOURCE_DIR OUTPUT.zip COMMENT [EXCLUDED_NAME ...]
// Entries are the files below SOURCE_DIR by relative path with "/" separators, in sorted order,
// so that the same sources always give the same archive. Top-level names given as EXCLUDED
// (the build rule and this packer) stay out of it.
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

static int Fail(const std::string& what, zip_t* archive = nullptr) {
  std::fprintf(stderr, "corv_packtemplate: %s%s%s\n", what.c_str(), archive ? ": " : "",
               archive ? zip_strerror(archive) : "");
  if (archive) zip_discard(archive);
  return 1;
}

int main(int argc, char** argv) {
  if (argc < 4) return Fail("usage: corv_packtemplate SOURCE_DIR OUTPUT.zip COMMENT [EXCLUDED ...]");
  const fs::path source = fs::absolute(argv[1]);
  const fs::path output = fs::absolute(argv[2]);
  const std::string comment = argv[3];
  const std::set<std::string> excluded(argv + 4, argv + argc);

  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(source, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path rel = fs::relative(it->path(), source);
    if (excluded.count(rel.begin()->string())) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) files.push_back(rel.generic_string());
  }
  if (ec) return Fail("cannot read " + source.string() + ": " + ec.message());
  std::sort(files.begin(), files.end());

  fs::create_directories(output.parent_path());
  const fs::path partial = output.string() + ".part";
  fs::remove(partial, ec);
  int error = 0;
  zip_t* archive = zip_open(partial.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return Fail("cannot create " + partial.string());
  for (const std::string& name : files) {
    const std::string path = (source / name).string();
    zip_source_t* data = zip_source_file(archive, path.c_str(), 0, -1);
    if (!data) return Fail("cannot read " + path, archive);
    if (zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      zip_source_free(data);
      return Fail("cannot add " + name, archive);
    }
  }
  if (zip_set_archive_comment(archive, comment.c_str(), static_cast<zip_uint16_t>(comment.size())) < 0)
    return Fail("cannot set the comment", archive);
  if (zip_close(archive) < 0) return Fail("cannot write " + partial.string(), archive);
  // Replaced in one step: a reader never sees half an archive.
  fs::rename(partial, output, ec);
  if (ec) return Fail("cannot replace " + output.string() + ": " + ec.message());
  return 0;
}
