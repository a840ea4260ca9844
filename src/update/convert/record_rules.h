// The record rules of the conversions: what each rebuilt table does to a record after its
// fields were copied. Each rule set resolves the positions it uses once per table (Prepare)
// and then works by position only (Apply), so a million records cost no name look-ups.
// Owned by the convert module; the conversion pass drives them.
#pragma once

#include <string>

#include "update/convert/table_io.h"

namespace tovin {

class RecordRules {
 public:
  virtual ~RecordRules() = default;
  // Once per table, with both tables open, before the first record.
  virtual void Prepare(ConvertTable& old_table, ConvertTable& new_table) = 0;
  // Once per copied record, on the new record; the old record is still current.
  virtual void Apply(ConvertTable& old_table, ConvertTable& new_table) = 0;
  // Whether a refused append ends the record loop at once (else the loop runs to the end).
  virtual bool StopOnAppendFailure() const { return false; }
  // After the last record, before the tables are closed; may append records of its own.
  virtual void Finish(ConvertTable& new_table, bool& success, std::string& message) {
    (void)new_table, (void)success, (void)message;
  }
};

// "System.adt": session hours, JFA caps, the rates of 5 January 2015 and the absence limits.
class SystemRules : public RecordRules {
 public:
  void Prepare(ConvertTable& old_table, ConvertTable& new_table) override;
  void Apply(ConvertTable& old_table, ConvertTable& new_table) override;

 private:
  int session_ = 0, cap1_ = 0, cap2_ = 0, date_ = 0, base1_ = 0, base2_ = 0, jfa1_ = 0, jfa2_ = 0,
      abs_limit_ = 0, abs_warning_ = 0;
};

// "Version.adt": the carer label.
class VersionRules : public RecordRules {
 public:
  void Prepare(ConvertTable& old_table, ConvertTable& new_table) override;
  void Apply(ConvertTable& old_table, ConvertTable& new_table) override;

 private:
  int label_ = 0;
};

// "Family.adt": the e-mail defaults.
class FamilyRules : public RecordRules {
 public:
  void Prepare(ConvertTable& old_table, ConvertTable& new_table) override;
  void Apply(ConvertTable& old_table, ConvertTable& new_table) override;

 private:
  int email_ = 0, do_not_email_ = 0;
};

// "Child.adt": the CCR estimate flag.
class ChildRules : public RecordRules {
 public:
  void Prepare(ConvertTable& old_table, ConvertTable& new_table) override;
  void Apply(ConvertTable& old_table, ConvertTable& new_table) override;

 private:
  int estimate_ccr_ = 0;
};

// "FeeLevy.adt": the single levy split into a fixed and a variable part.
class FeeLevyRules : public RecordRules {
 public:
  void Prepare(ConvertTable& old_table, ConvertTable& new_table) override;
  void Apply(ConvertTable& old_table, ConvertTable& new_table) override;

 private:
  int fee_ = 0, unit_ = 0, fixed_ = 0, var_fee_ = 0, var_unit_ = 0, min_fee_ = 0;
};

// Positions of the per-day fields that the JFA derivation reads and writes (day 1 = Monday;
// standard hours exist for days 1 to 5 only, std[5] and std[6] stay 0).
struct JfaPositions {
  int indicator = 0, days = 0, total = 0;
  int std_hrs[7] = {}, non_std_hrs[7] = {}, max_hrs[7] = {}, jfa_hrs[7] = {};
  void Resolve(ConvertTable& table);
};

// Spends the weekly JFA maximum over Monday to Sunday; does nothing when the record already
// has a JFA indicator. The first form looks the positions up itself.
void UpdateJfaTimesheetFieldValues(double weekly_max, ConvertTable& table);
void UpdateJfaTimesheetFieldValues(double weekly_max, ConvertTable& table, const JfaPositions& pos);

// "ActualTs.adt" and "CldBoTs.adt": 24-hour defaults, the subsidy split of the old layout,
// stored zero preschool hours and the JFA derivation. The layout flags come from the old
// table of each pass.
class TimesheetRules : public RecordRules {
 public:
  void Prepare(ConvertTable& old_table, ConvertTable& new_table) override;
  void Apply(ConvertTable& old_table, ConvertTable& new_table) override;

  bool old_subsidy_layout() const { return old_subsidy_; }
  bool old_jfa_layout() const { return old_jfa_; }

 private:
  bool old_subsidy_ = false, old_jfa_ = false;
  int override_ = 0, balance_ = 0, preschool_ = 0;
  // old table
  int o_ccb_std_ = 0, o_ccb_non_std_ = 0, o_jfa_std_ = 0, o_jfa_non_std_ = 0, o_oth_ = 0,
      o_tot_est_ = 0, o_tot_act_ = 0, o_confirmed_ = 0, o_jfa_max_ = 0;
  // new table
  int est_ccb_ = 0, est_jfa_ = 0, est_ccr_ = 0, est_oth_ = 0, est_tot_ = 0;
  int act_ccb_ = 0, act_jfa_ = 0, act_ccr_ = 0, act_oth_ = 0, act_tot_ = 0;
  int ccb_ = 0, jfa_ = 0, ccr_ = 0, oth_ = 0;
  JfaPositions jfa_pos_;
};

}  // namespace tovin
