/*
 * Turns course messages into records at two levels of strictness: a single course must carry a
 * readable id, while the configuration list takes every course and tolerates a bad id.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/course_menus.h"

namespace TarnoGrpcToStruct {

platform::Result<std::optional<DataStructures::CourseMenu>> ConvertCourseMenu(
    const TarnoEndpointAPI_gRPC::CourseMenu* course) {
  if (course == nullptr) return std::nullopt;
  auto id = DataConversion::IdFromGrpc(course->id());
  // Has to return before *id is read below, since a failed result holds no id.
  if (!id) return platform::Fail(DataConversion::ReportPlain(id.error()));
  return DataStructures::CourseMenu{*id, course->name(), course->short_label(), course->index()};
}

DataStructures::CourseMenuConfiguration ConvertCourseMenuConfiguration(
    const TarnoEndpointAPI_gRPC::CourseMenuConfig* configuration) {
  if (configuration == nullptr) return {};
  return DataStructures::CourseMenuConfiguration{configuration->course_menu_enabled(),
                                                 ConvertCourseMenuConfigurationArray(configuration->course_menus())};
}

platform::List<DataStructures::CourseMenuConfig> ConvertCourseMenuConfigurationArray(
    const DataConversion::Repeated<TarnoEndpointAPI_gRPC::CourseMenu>& courses) {
  platform::List<DataStructures::CourseMenuConfig> out;
  for (const auto& c : courses) {
    // Filled by position, so the order here must follow the member order of CourseMenuConfig.
    out.push_back({DataConversion::LenientIdFromGrpc(c.id()), c.name(), c.short_label(), c.index()});
  }
  return out;
}

}  // namespace TarnoGrpcToStruct
