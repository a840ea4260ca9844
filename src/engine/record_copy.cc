#include "engine/record_copy.h"

#include <cstring>

namespace tovin {
namespace engine {
namespace {

// Whether FieldGet then FieldPut of this pair leaves exactly from's bytes (plus blanks)
// and can never be refused: the same number type, or a text into one at least as wide.
bool MovesAsBytes(const FieldDesc& from, const FieldDesc& to) {
  if (from.type != to.type) return false;
  if (from.type == FieldType::kCharacter) return from.width <= to.width;
  return from.type != FieldType::kMemo;  // a memo lives in its own table's memo file
}

}  // namespace

RecordCopy::RecordCopy(const Table& from, const Table& to, const std::vector<int>& map) {
  const std::vector<FieldDesc>& in = from.Fields();
  const std::vector<FieldDesc>& out = to.Fields();
  for (size_t i = 1; i < map.size(); ++i) {
    const int pos = map[i];
    if (pos <= 0) continue;
    if (first_ == 0) first_ = pos;
    if (i > in.size() || size_t(pos) > out.size() || !MovesAsBytes(in[i - 1], out[pos - 1])) {
      converted_.push_back({int(i), pos});
      continue;
    }
    const FieldDesc& f = in[i - 1];
    const FieldDesc& t = out[pos - 1];
    // Neighbours in both layouts become one run: most of a record moves in a few copies.
    Run* last = runs_.empty() ? nullptr : &runs_.back();
    if (last && last->from_offset != kBlanks && last->from_offset + last->length == f.offset &&
        last->to_offset + last->length == t.offset)
      last->length += f.width;
    else runs_.push_back({f.offset, t.offset, f.width});
    if (t.width > f.width) runs_.push_back({kBlanks, t.offset + f.width, t.width - f.width});
  }
}

int RecordCopy::Copy(Table& from, Table& to, std::vector<FieldValue>& values) const {
  if (!to.write_) return first_;  // at EoF or shared: the first put would be refused
  const char* src = from.read_;
  char* dst = to.write_;
  for (const Run& r : runs_) {
    if (r.from_offset == kBlanks) memset(dst + r.to_offset, ' ', r.length);
    else memcpy(dst + r.to_offset, src + r.from_offset, r.length);
  }
  if (!runs_.empty()) to.window_dirty_ = true;
  if (values.size() <= from.FCount()) values.resize(from.FCount() + 1);
  for (const Pair& p : converted_) {
    from.FieldGet(p.from, values[p.from]);
    if (!to.FieldPut(p.to, values[p.from])) return p.to;
  }
  return 0;
}

}  // namespace engine
}  // namespace tovin
