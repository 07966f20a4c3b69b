// The register's status marks (disabled, deleted) and the notices shown on it, with their tags and
// attached files.
//
// Keys are those the cloud, the stored files and the front ends use, including the odd "status" for
// `CashRegisterStatus::Disabled`.
//
// Thread safety: plain values; const methods may be called from many threads at once.
#pragma once

#include <cstdint>
#include <string>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/catalogue.h"

namespace DataStructures {

struct CashRegisterStatus {
  bool Disabled = false;
  platform::Time Timestamp;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = CashRegisterStatus;
    return Fields(Field<&T::Disabled>("status"), Field<&T::Timestamp>("timestamp"));
  }
  friend bool operator==(const CashRegisterStatus&, const CashRegisterStatus&) = default;
};

struct CashRegisterDeleted {
  bool Deleted = false;
  platform::Time Timestamp;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = CashRegisterDeleted;
    return Fields(Field<&T::Deleted>("deleted"), Field<&T::Timestamp>("timestamp"));
  }
  friend bool operator==(const CashRegisterDeleted&, const CashRegisterDeleted&) = default;
};

struct NoticeTag {
  std::string Id;
  std::string Text;
  std::string Color;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = NoticeTag;
    return Fields(Field<&T::Id>("id"), Field<&T::Text>("text"), Field<&T::Color>("color"));
  }
  friend bool operator==(const NoticeTag&, const NoticeTag&) = default;
};

struct CashRegisterNoticeFile {
  platform::ObjectId Id;
  std::string DisplayName;
  std::string MinioObject;
  std::string Extension;
  std::string ContentType;
  std::int64_t FileSize = 0;
  DataStructures::ModificationInfo ModificationInfo;

  // A stamp of a file attached now by `userId`.
  static DataStructures::ModificationInfo GetNew(const platform::ObjectId& userId);

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = CashRegisterNoticeFile;
    return Fields(Field<&T::Id>("id"), Field<&T::DisplayName>("display_name"),
                  Field<&T::MinioObject>("minio_object"), Field<&T::Extension>("extension"),
                  Field<&T::ContentType>("content_type"), Field<&T::FileSize>("file_size"),
                  Inline<&T::ModificationInfo>());
  }
  friend bool operator==(const CashRegisterNoticeFile&, const CashRegisterNoticeFile&) = default;
};

struct CashRegisterNotice {
  platform::ObjectId Id;
  platform::ObjectId ClientId;
  std::string CreatedByName;
  std::string Title;
  platform::List<platform::ObjectId> TagIds;
  platform::List<NoticeTag> Tags;
  platform::List<platform::ObjectId> BusinessUnitIds;
  platform::List<platform::ObjectId> PermissionIds;
  platform::Time VisibleFrom;  // zero: no start
  platform::Time VisibleTo;    // zero: no end
  bool Visible = false;
  platform::List<platform::ObjectId> AttachmentIds;
  std::string Content;
  platform::List<CashRegisterNoticeFile> Files;
  DataStructures::ModificationInfo ModificationInfo;

  // Shown at `t`: switched on and t within the bounds that are set, both bounds inclusive.
  bool IsVisible(const platform::Time& t) const;
  // A stamp of a notice made now by `userId`.
  static DataStructures::ModificationInfo GetNew(const platform::ObjectId& userId);

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = CashRegisterNotice;
    return Fields(Field<&T::Id>("id"), Field<&T::ClientId>("client_id"),
                  Field<&T::CreatedByName>("created_by_name", OmitEmpty), Field<&T::Title>("title"),
                  Field<&T::TagIds>("tag_ids"), Field<&T::Tags>("tags", OmitEmpty),
                  Field<&T::BusinessUnitIds>("business_unit_ids"), Field<&T::PermissionIds>("permission_ids"),
                  Field<&T::VisibleFrom>("visible_from", OmitEmpty), Field<&T::VisibleTo>("visible_to", OmitEmpty),
                  Field<&T::Visible>("visible"), Field<&T::AttachmentIds>("attachment_ids"),
                  Field<&T::Content>("content"), Field<&T::Files>("files", OmitEmpty),
                  Inline<&T::ModificationInfo>());
  }
  friend bool operator==(const CashRegisterNotice&, const CashRegisterNotice&) = default;
};

}  // namespace DataStructures
