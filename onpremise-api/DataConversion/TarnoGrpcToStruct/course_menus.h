// Courses, message to record: the course of a product or bill line, and the venue's course-menu
// configuration. None of these take a context or open a span.
//
// ConvertCourseMenu: an absent message (nullptr) gives no record and no error; otherwise the id is
// required, a failure reported without breadcrumbs and giving no record.
// ConvertCourseMenuConfiguration: the enabled flag and the courses; an absent message gives false and no
// courses. ConvertCourseMenuConfigurationArray: one course per message in order, a course id that does
// not read silently becoming the zero id; an empty input gives an absent list. Neither fails.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include <optional>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/catalogue.h"

namespace TarnoGrpcToStruct {

platform::Result<std::optional<DataStructures::CourseMenu>> ConvertCourseMenu(
    const TarnoEndpointAPI_gRPC::CourseMenu* course);

DataStructures::CourseMenuConfiguration ConvertCourseMenuConfiguration(
    const TarnoEndpointAPI_gRPC::CourseMenuConfig* configuration);
platform::List<DataStructures::CourseMenuConfig> ConvertCourseMenuConfigurationArray(
    const DataConversion::Repeated<TarnoEndpointAPI_gRPC::CourseMenu>& courses);

}  // namespace TarnoGrpcToStruct
