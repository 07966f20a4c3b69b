// The registration service of a venue, as a fake HTTP peer answers it for an installation that is to be
// adopted: the register is known ("check_register" answers {"status":true}) and its cloud token handed
// out ("get_credentials"); any other path is 404.
//
// Thread safety: as http_fake::Server (the handler runs on its threads).
#pragma once

#include <string>

#include "testing/http_fake/http_fake.h"

namespace fake_cloud {

// Makes `registration` answer so, handing out `token`.
void ServeAdoption(http_fake::Server& registration, const std::string& token);

}  // namespace fake_cloud
