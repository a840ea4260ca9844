#include "engine/record_copy.h"

#include <cstring>

namespace tovin {
namespace engine {
namespace {

// Whether FieldGet then FieldPut of this pair leaves exactly from's bytes (plus blanks)
// and can never be refused: the same number type, or a text into one at least as wide.
bool MovesAsBytes(const FieldDesc& from, const FieldDesc& to) {
  if (from.type != to.type || !IsWritable(from.type)) return false;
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
    if (t.width > f.width) {
      widened_.push_back({f.offset, t.offset, f.width, t.width});
      continue;
    }
    // Neighbours in both layouts become one run: most of a record moves in a few copies.
    Run* last = runs_.empty() ? nullptr : &runs_.back();
    if (last && last->from_offset + last->length == f.offset &&
        last->to_offset + last->length == t.offset)
      last->length += f.width;
    else runs_.push_back({f.offset, t.offset, f.width});
  }
}

int RecordCopy::Copy(Table& from, Table& to, std::vector<FieldValue>& values) const {
  if (!to.write_) return first_;  // at EoF or shared: the first put would be refused
  const char* src = from.read_;
  char* dst = to.write_;
  for (const Run& r : runs_) memcpy(dst + r.to_offset, src + r.from_offset, r.length);
  for (const Widened& w : widened_) {
    const char* p = src + w.from_offset;
    if (*p == '\0' && AllZero(p, w.from_length)) {  // NULL, in any width
      memset(dst + w.to_offset, 0, w.to_length);
    } else {
      memcpy(dst + w.to_offset, p, w.from_length);
      memset(dst + w.to_offset + w.from_length, ' ', w.to_length - w.from_length);
    }
  }
  if (!runs_.empty() || !widened_.empty()) to.window_dirty_ = true;
  if (values.size() <= from.FCount()) values.resize(from.FCount() + 1);
  for (const Pair& p : converted_) {
    if (from.IsNull(p.from) && to.PutNull(p.to)) continue;
    from.FieldGet(p.from, values[p.from]);
    // A memo that cannot be read must not reach the new table as an empty one.
    if (!from.damage_.ok()) return p.to;
    if (!to.FieldPut(p.to, values[p.from])) return p.to;
  }
  return 0;
}

}  // namespace engine
}  // namespace tovin
