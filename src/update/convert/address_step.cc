// The diary address step: the address book rebuilt, every address numbered, and the
// scheme's own address added once, over the two runs of the step in a folder's sequence.
#include <cstdio>
#include <memory>

#include "shared/email.h"
#include "shared/numbers.h"
#include "shared/paths.h"
#include "update/convert/conversion_pass.h"
#include "update/convert/steps.h"
#include "update/schema/structures.h"

namespace tovin {
namespace {

struct SchemeDetails {
  std::string name, street, town, state, pcode, phone, fax, email;
};

std::string FiveDigits(int code) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%05d", code);
  return buf;
}

// The leading digits of a code as a whole number; none give 0.
int LeadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  long long n = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    n = n * 10 + (text[i] - '0');
    if (n > 99999999) break;  // far beyond five digits; no overflow
  }
  return static_cast<int>(n);
}

int FieldLength(const StructureArray& s, const char* name) {
  for (const FieldRow& r : s)
    if (r.name == name) return r.length;
  return 0;
}

class AddressRules : public RecordRules {
 public:
  AddressRules(const SchemeDetails& scheme, bool add) : scheme_(scheme), add_(add) {
    // The scheme's name is stored cut to the width of Ad_Name, so that is the name a later
    // run must recognise; comparing the full name would add the scheme again on every run.
    const int width = FieldLength(ArrayStructureAddress(), "Ad_Name");
    stored_name_ = scheme_.name.substr(0, static_cast<size_t>(width));
  }

  void Prepare(ConvertTable& o, ConvertTable& n) override {
    code_ = n.FieldPos("Ad_Code");
    const int old_code = o.FieldPos("Ad_Code");
    if (old_code <= 0) return;
    const int del = o.FieldPos("Del_Status"), name = o.FieldPos("Ad_Name");
    const std::string wanted = Upper(TrimRight(stored_name_));
    for (o.GoTop(); !o.EoF(); o.Skip(1)) {
      const std::string code = o.GetText(old_code);
      if (!IsEmptyText(code)) {
        const int value = LeadingNumber(code);
        if (value > highest_) highest_ = value;
      }
      if (o.GetText(del) == "N" && wanted == Upper(TrimRight(o.GetText(name)))) add_ = false;
    }
  }

  void Apply(ConvertTable&, ConvertTable& n) override {
    if (IsEmptyText(n.GetText(code_))) n.PutText(code_, FiveDigits(++highest_));
  }

  bool StopOnAppendFailure() const override { return true; }

  void Finish(ConvertTable& n, bool& ok, std::string& message) override {
    if (!add_) return;
    if (!n.Append()) {
      ok = false;
      message = "Unable to append a record to the file.";
    } else {
      ++highest_;
      n.PutText(n.FieldPos("Ad_Code"), FiveDigits(highest_));
      n.PutText(n.FieldPos("Del_Status"), "N");
      n.PutNumber(n.FieldPos("LockCnt"), 0);
      n.PutText(n.FieldPos("Ad_Name"), stored_name_ + " ");
      n.PutText(n.FieldPos("Ad_Street"), scheme_.street + " ");
      n.PutText(n.FieldPos("Ad_Town"), scheme_.town + " ");
      n.PutText(n.FieldPos("Ad_State"), scheme_.state);
      n.PutText(n.FieldPos("Ad_Pcode"), scheme_.pcode + " ");
      n.PutText(n.FieldPos("Ad_HomePhone"), " ");
      n.PutText(n.FieldPos("Ad_MobilePhone"), " ");
      n.PutText(n.FieldPos("Ad_WorkPhone"), scheme_.phone);
      n.PutText(n.FieldPos("Ad_Fax"), scheme_.fax);
      n.PutText(n.FieldPos("Ad_Email"), scheme_.email + " ");
      n.PutText(n.FieldPos("Ad_Note"), "");
    }
    n.Commit();
  }

 private:
  SchemeDetails scheme_;
  std::string stored_name_;
  bool add_;
  int code_ = 0;
  int highest_ = 0;
};

}  // namespace

bool UpdateAddressFile(ConvertContext& ctx, const std::string& folder, std::string& message) {
  static const char kLabel[] = "Diary Address";
  ctx.progress.SetFileStartTime(kLabel);

  SchemeDetails scheme;
  bool add = true;
  {
    std::unique_ptr<ConvertTable> sys = ctx.store.Open(KW_FullPath(folder, "System.adt"));
    if (!sys || !sys->IsOpen()) {
      message = StepFailure(kLabel,
                            "Unable to obtain exclusive access to the System file "
                            "to obtain the scheme details.");
      return false;
    }
    sys->GoTop();
    ConvertTable& t = *sys;
    auto get = [&t](const char* name) { return TrimRight(t.GetText(t.FieldPos(name))); };
    scheme.name = get("Sy_Name");
    scheme.street = get("Sy_Street");
    scheme.town = get("Sy_Town");
    scheme.state = get("Sy_State");
    scheme.pcode = get("Sy_Pcode");
    scheme.phone = get("Sy_Phone");
    scheme.fax = get("Sy_Fax");
    scheme.email = get("Sy_Email");
    std::string ignored;  // an unusable scheme e-mail is no failure, only no scheme address
    if (IsEmptyText(scheme.name) || !KW_EmailValAddress(scheme.email, ignored)) add = false;
  }

  AddressRules rules(scheme, add);
  ConversionParams p;
  p.folder = folder;
  p.label = kLabel;
  p.table_file = "Address.adt";
  p.structure = ArrayStructureAddress();
  p.refresh_interval = 1;
  p.rules = &rules;
  return RunConversionPass(p, ctx.store, ctx.progress, message);
}

}  // namespace tovin
