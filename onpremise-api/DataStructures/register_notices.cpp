/*
 * Checks a notice's switch and time window against a given instant, and passes both stamp methods
 * on to ModificationInfo::GetNew.
 */
#include "onpremise-api/DataStructures/register_notices.h"

namespace DataStructures {

bool CashRegisterNotice::IsVisible(const platform::Time& t) const {
  if (!Visible) return false;
  if (!VisibleFrom.IsZero() && t.Before(VisibleFrom)) return false;
  // Without the IsZero test, a zero end would hide the notice at any later time.
  if (!VisibleTo.IsZero() && t.After(VisibleTo)) return false;
  return true;
}

ModificationInfo CashRegisterNotice::GetNew(const platform::ObjectId& userId) {
  return ModificationInfo::GetNew(userId);
}

ModificationInfo CashRegisterNoticeFile::GetNew(const platform::ObjectId& userId) {
  return ModificationInfo::GetNew(userId);
}

}  // namespace DataStructures
