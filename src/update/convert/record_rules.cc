/*
 * Applies the per-record rules of a conversion pass: for each table, Prepare resolves field
 * positions once per pass, from the old table for values only the earlier layout held and from the
 * new one for every field written, and Apply then fills defaults and derives new fields on the new
 * table's current record, after its copy by name. Apply works only through the positions Prepare
 * stored, so Prepare must run first. Timesheets also get their JFA hours spread over the week by
 * UpdateJfaTimesheetFieldValues, which can resolve its own positions or reuse those of a Prepare.
 */
#include "update/convert/record_rules.h"

#include <cmath>

#include "shared/numbers.h"

namespace tovin {
namespace {

// "Empty (blank)" in the rules: nothing but blanks.
bool Blank(ConvertTable& t, int pos) { return t.IsBlank(pos); }

// Rounds to two places, so comparisons and stored amounts see what the table keeps rather than a
// binary remainder.
double R2(double v) { return KW_RoundReal8(v, 2); }

}  // namespace

// --- System ------------------------------------------------------------------------------

void SystemRules::Prepare(ConvertTable&, ConvertTable& n) {
  session_ = n.FieldPos("Sy_MaxHoursPerSession");
  cap1_ = n.FieldPos("Sy_JfaHourlyCap1");
  cap2_ = n.FieldPos("Sy_JfaHourlyCap2");
  date_ = n.FieldPos("Sy_BaseRateDate");
  base1_ = n.FieldPos("Sy_BaseRate1");
  base2_ = n.FieldPos("Sy_BaseRate2");
  jfa1_ = n.FieldPos("Sy_JfaRate1");
  jfa2_ = n.FieldPos("Sy_JfaRate2");
  abs_limit_ = n.FieldPos("Sy_AbsLimit");
  abs_warning_ = n.FieldPos("Sy_AbsWarning");
}

void SystemRules::Apply(ConvertTable&, ConvertTable& n) {
  // A session length that rounds to zero or below (blank included) becomes 12 hours.
  if (R2(n.GetNumber(session_)) <= 0.0) n.PutNumber(session_, 12.0);
  if (KW_Real8ZeroValue(n.GetNumber(cap1_))) n.PutNumber(cap1_, 99.00);
  if (KW_Real8ZeroValue(n.GetNumber(cap2_))) n.PutNumber(cap2_, 99.00);
  // Text order equals date order for YYYYMMDD; a blank date sorts first.
  if (TrimRight(n.GetText(date_)) <= "20150105") {
    // A base date on or before this one, a blank one included, resets both base rates, both JFA
    // rates and both caps; cap 2 ends at 8.00 even where the zero check above had set it to 99.00.
    n.PutText(date_, "20150105");
    n.PutNumber(base1_, 4.10);
    n.PutNumber(base2_, 4.10);
    n.PutNumber(jfa1_, 1.00);
    n.PutNumber(jfa2_, 1.00);
    n.PutNumber(cap1_, 99.00);
    n.PutNumber(cap2_, 8.00);
    // The absence limit and warning are only set together, and only where the limit is zero, so a
    // limit already chosen keeps its warning too.
    if (n.GetNumber(abs_limit_) == 0) {
      n.PutNumber(abs_limit_, 42);
      n.PutNumber(abs_warning_, 37);
    }
  }
}

// --- Version, family, child ----------------------------------------------------------------

void VersionRules::Prepare(ConvertTable&, ConvertTable& n) { label_ = n.FieldPos("Ve_CaLabel"); }

void VersionRules::Apply(ConvertTable&, ConvertTable& n) {
  if (Blank(n, label_)) n.PutText(label_, "Educator");
}

void FamilyRules::Prepare(ConvertTable&, ConvertTable& n) {
  email_ = n.FieldPos("Fa_Email");
  do_not_email_ = n.FieldPos("Fa_DoNotEmailReports");
}

void FamilyRules::Apply(ConvertTable&, ConvertTable& n) {
  if (Blank(n, email_)) n.PutText(email_, std::string(10, ' '));
  if (Blank(n, do_not_email_)) n.PutText(do_not_email_, "N");
}

void ChildRules::Prepare(ConvertTable&, ConvertTable& n) {
  estimate_ccr_ = n.FieldPos("Ch_EstimateCcr");
}

void ChildRules::Apply(ConvertTable&, ConvertTable& n) {
  if (Blank(n, estimate_ccr_)) n.PutText(estimate_ccr_, "N");
}

// --- Fee levy ------------------------------------------------------------------------------

void FeeLevyRules::Prepare(ConvertTable&, ConvertTable& n) {
  fee_ = n.FieldPos("Fe_AdmFee");
  unit_ = n.FieldPos("Fe_AdmUnit");
  fixed_ = n.FieldPos("Fe_AdmFixedFee");
  var_fee_ = n.FieldPos("Fe_AdmVarFee");
  var_unit_ = n.FieldPos("Fe_AdmVarUnit");
  min_fee_ = n.FieldPos("Fe_AdmMinFee");
}

void FeeLevyRules::Apply(ConvertTable&, ConvertTable& n) {
  // A filled variable unit marks a record already split, so a second Apply leaves it alone.
  if (!Blank(n, var_unit_)) return;  // already split
  const double fee = n.GetNumber(fee_);
  const std::string unit = n.GetText(unit_);
  double fixed = 0.00, variable = fee;
  std::string var_unit = unit;
  // Example: fee 5.50 with unit "W" becomes fixed 5.50, variable 0.00, unit "H"; fee 1.25 with
  // unit "H" becomes fixed 0.00, variable 1.25, unit "H". The minimum fee is zeroed either way.
  if (unit == "W") {  // a weekly levy is a fixed amount
    fixed = fee;
    variable = 0.0;
    var_unit = "H";
  }
  n.PutNumber(fixed_, R2(fixed));
  n.PutNumber(var_fee_, R2(variable));
  n.PutText(var_unit_, var_unit);
  n.PutNumber(min_fee_, 0.0);
}

// --- JFA derivation ------------------------------------------------------------------------

void JfaPositions::Resolve(ConvertTable& t) {
  indicator = t.FieldPos("Ts_JfaIndicator");
  days = t.FieldPos("Ts_JfaDays");
  total = t.FieldPos("Ts_JfaHrsTot");
  for (int d = 0; d < 7; ++d) {
    const std::string day = KW_ShortDayStr(d + 1);
    // Only the five weekdays have a standard-hours field; Saturday and Sunday keep position 0.
    std_hrs[d] = d < 5 ? t.FieldPos("Ts_StdHrs" + day) : 0;
    non_std_hrs[d] = t.FieldPos("Ts_NonStdHrs" + day);
    max_hrs[d] = t.FieldPos("Ts_JfaMaxHrs" + day);
    jfa_hrs[d] = t.FieldPos("Ts_JfaHrs" + day);
  }
}

void UpdateJfaTimesheetFieldValues(double weekly_max, ConvertTable& table) {
  JfaPositions pos;
  pos.Resolve(table);
  UpdateJfaTimesheetFieldValues(weekly_max, table, pos);
}

void UpdateJfaTimesheetFieldValues(double weekly_max, ConvertTable& t, const JfaPositions& p) {
  // Only a record whose indicator is blank is derived; an existing derivation is kept.
  if (!Blank(t, p.indicator)) return;
  double total = 0.00;
  char codes[8] = {}, letters[8] = {};
  // Example with a weekly maximum of 30: Monday 8+2 hours takes 10 (20 left), Tuesday 10 takes 10
  // (10 left), Wednesday 12 takes only the 10 left, and the rest take 0, giving a total of 30,
  // codes "DDDNNNN" and letters "YYYNNNN".
  double remaining = std::fabs(weekly_max);
  for (int d = 0; d < 7; ++d) {
    double jfa = 0.0;
    // Rounding is the costly part of a record; an exact zero needs none.
    const double left = remaining == 0 ? 0 : R2(remaining);
    if (left > 0.00) {
      // Saturday and Sunday have no standard hours (position 0 reads as 0).
      const double hours =
          std::fabs(t.GetNumber(p.std_hrs[d])) + std::fabs(t.GetNumber(p.non_std_hrs[d]));
      if (left >= R2(hours)) {
        jfa = hours;
        remaining = R2(remaining - hours);
      } else {
        jfa = remaining;
        remaining = 0.00;
      }
    }
    char code = 'N', letter = 'N';
    if (jfa != 0 && !KW_Real8ZeroValue(jfa)) {
      // A day of more than 12 hours is coded 'S' and keeps its own hours as its maximum; a 'D' day
      // gets 12.
      code = R2(jfa) <= 12.0 ? 'D' : 'S';
      letter = 'Y';
    }
    t.PutNumber(p.max_hrs[d], code == 'D' ? 12.0 : jfa);
    t.PutNumber(p.jfa_hrs[d], jfa);
    total += jfa;
    codes[d] = code;
    letters[d] = letter;
  }
  // Both arrays hold seven codes and a zero byte from their initialisation, so each is written as
  // a seven-character text.
  t.PutText(p.indicator, codes);
  t.PutText(p.days, letters);
  t.PutNumber(p.total, total);
}

// --- Timesheets ----------------------------------------------------------------------------

void TimesheetRules::Prepare(ConvertTable& o, ConvertTable& n) {
  // A position above zero means the old table has the field, which tells the earlier layouts
  // apart.
  old_subsidy_ = o.FieldPos("Ts_TotEstSubAmt") > 0;
  old_jfa_ = o.FieldPos("Ts_JfaMaxHrs") > 0;
  override_ = n.FieldPos("Ts_24HrOverride");
  balance_ = n.FieldPos("Ts_24HrBal");
  preschool_ = n.FieldPos("Ts_TotPreschoolHrs");
  o_ccb_std_ = o.FieldPos("Ts_CcbStdAmt");
  o_ccb_non_std_ = o.FieldPos("Ts_CcbNonStdAmt");
  o_jfa_std_ = o.FieldPos("Ts_JfaStdAmt");
  o_jfa_non_std_ = o.FieldPos("Ts_JfaNonStdAmt");
  o_oth_ = o.FieldPos("Ts_OthSubAmt");
  o_tot_est_ = o.FieldPos("Ts_TotEstSubAmt");
  o_tot_act_ = o.FieldPos("Ts_TotActSubAmt");
  o_confirmed_ = o.FieldPos("Ts_SubsidyConfirmed");
  o_jfa_max_ = o.FieldPos("Ts_JfaMaxHrs");
  est_ccb_ = n.FieldPos("Ts_EstCcbAmt");
  est_jfa_ = n.FieldPos("Ts_EstJfaAmt");
  est_ccr_ = n.FieldPos("Ts_EstCcrAmt");
  est_oth_ = n.FieldPos("Ts_EstOthSubAmt");
  est_tot_ = n.FieldPos("Ts_EstTotSubAmt");
  act_ccb_ = n.FieldPos("Ts_ActCcbAmt");
  act_jfa_ = n.FieldPos("Ts_ActJfaAmt");
  act_ccr_ = n.FieldPos("Ts_ActCcrAmt");
  act_oth_ = n.FieldPos("Ts_ActOthSubAmt");
  act_tot_ = n.FieldPos("Ts_ActTotSubAmt");
  ccb_ = n.FieldPos("Ts_CcbAmt");
  jfa_ = n.FieldPos("Ts_JfaAmt");
  ccr_ = n.FieldPos("Ts_CcrAmt");
  oth_ = n.FieldPos("Ts_OthSubAmt");
  jfa_pos_.Resolve(n);
}

void TimesheetRules::Apply(ConvertTable& o, ConvertTable& n) {
  if (Blank(n, override_)) {
    n.PutText(override_, "N");
    n.PutNumber(balance_, 0.00);
  }
  if (old_subsidy_) {
    const double est_ccb = o.GetNumber(o_ccb_std_) + o.GetNumber(o_ccb_non_std_);
    const double est_jfa = o.GetNumber(o_jfa_std_) + o.GetNumber(o_jfa_non_std_);
    const double est_oth = o.GetNumber(o_oth_);
    const double act_tot = o.GetNumber(o_tot_act_);
    n.PutNumber(est_ccb_, est_ccb);
    n.PutNumber(est_jfa_, est_jfa);
    n.PutNumber(est_ccr_, 0.00);
    n.PutNumber(est_oth_, est_oth);
    n.PutNumber(est_tot_, o.GetNumber(o_tot_est_));
    // The previous layout knew one actual subsidy; it was all CCB.
    n.PutNumber(act_ccb_, act_tot);
    n.PutNumber(act_jfa_, 0.00);
    n.PutNumber(act_ccr_, 0.00);
    n.PutNumber(act_oth_, 0.0);
    n.PutNumber(act_tot_, act_tot);
    // Example: standard CCB 40 plus non-standard 10 gives an estimate of 50; with an actual total
    // of 45 and "Y" confirmed, the CCB amount is 45 and the JFA and other amounts are 0;
    // unconfirmed, they carry the estimates.
    const bool confirmed = o.Text(o_confirmed_) == "Y";
    n.PutNumber(ccb_, confirmed ? act_tot : est_ccb);
    n.PutNumber(jfa_, confirmed ? 0.00 : est_jfa);
    n.PutNumber(ccr_, 0.00);
    n.PutNumber(oth_, confirmed ? 0.0 : est_oth);
  }
  if (n.GetNumber(preschool_) == 0) n.PutNumber(preschool_, 0.0);
  if (Blank(n, jfa_pos_.indicator)) {
    double weekly = 0;
    // The weekly maximum comes from the old single field when the old table has it, otherwise it
    // is the sum of the new table's seven daily maxima.
    if (old_jfa_) {
      weekly = o.GetNumber(o_jfa_max_);
    } else {
      for (int d = 0; d < 7; ++d) weekly += n.GetNumber(jfa_pos_.max_hrs[d]);
    }
    UpdateJfaTimesheetFieldValues(weekly, n, jfa_pos_);
  }
}

}  // namespace tovin
