// Any bytes as an archive whose description file is read in-process: no archive may crash the
// reader, make it read past its bound or take more than its bytes' worth of memory.
#include <cstdint>
#include <string>
#include <string_view>

#include "describe/archive_member_reader.h"

namespace {

using marlwick::Status;

// The input as an open file.
class BytesFile : public marlwick::File {
 public:
  explicit BytesFile(std::string_view bytes) : bytes_(bytes) {}
  Status ReadAt(uint64_t offset, size_t n, std::string* out) override {
    out->clear();
    if (offset < bytes_.size()) out->assign(bytes_.substr(static_cast<size_t>(offset), n));
    return Status::OK();
  }
  Status WriteAt(uint64_t, std::string_view) override { return Refused(); }
  Status Append(std::string_view) override { return Refused(); }
  Status Size(uint64_t* size) override {
    *size = bytes_.size();
    return Status::OK();
  }
  Status Truncate(uint64_t) override { return Refused(); }
  Status Sync() override { return Status::OK(); }
  Status Close() override { return Status::OK(); }
  Status CheckPrivate() override { return Status::OK(); }
  Status MakePrivate() override { return Refused(); }

 private:
  static Status Refused() { return Status::Error(0, "read only"); }
  std::string_view bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BytesFile file(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const char* target : {"FILE_ID.DIZ", "DESC.SDI"}) {
    std::string bytes;
    marlwick::MemberMatching matching{size > 0 && (data[size - 1] & 1) != 0};
    marlwick::MemberReading reading = marlwick::ReadArchiveMember(file, target, matching, &bytes);
    if (bytes.size() > marlwick::kMaxInProcessMemberBytes ||
        (reading == marlwick::MemberReading::kNotAMember && !bytes.empty())) {
      __builtin_trap();
    }
  }
  return 0;
}
