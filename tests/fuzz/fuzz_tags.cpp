// Any bytes as an MP3 file: reading both tags and building the description must neither crash
// nor throw anything but TagError.
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "common/run_context.h"
#include "describe/mp3_description.h"
#include "fuzz_context.h"
#include "id3/id3v1.h"
#include "id3/id3v2.h"
#include "platform/env.h"

namespace {

using marlwick::clsMP3ID3v1;
using marlwick::clsMP3ID3v2;
using marlwick::TagError;

// The path carries the process id, so fuzzing processes running side by side each write their own
// file; the static builds it once per process.
std::string ScratchFile() {
  static const std::string path = "/tmp/marlwick-fuzz-" + std::to_string(getpid()) + ".mp3";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = ScratchFile();
  {
    // The inner scope closes the stream, which flushes the bytes before any reader opens the file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  marlwick::Env& env = marlwick::Env::Default();
  // Frames are numbered from 1 to FrameCount. TagError is the only exception caught, so anything
  // else a reader throws ends the run.
  try {
    clsMP3ID3v2 v2(env);
    v2.SetMP3File(path);
    for (int32_t i = 1; i <= v2.FrameCount(); ++i) v2.TagsInFrame(v2.Frame(i));
  } catch (const TagError&) {
  }
  try {
    clsMP3ID3v1 v1(env);
    v1.SetMP3File(path);
  } catch (const TagError&) {
  }
  marlwick::fuzzing::NoEvents events;
  marlwick::RunContext context(env, events);
  context.options = marlwick::fuzzing::EveryOption();
  marlwick::GetID3Info(context, path);
  return 0;
}
