#pragma once
// The client of the source-control tool: locating the client and its GUI, their status, the
// JSON runs of the client and the two launches. The command layer includes this one header.

#include "kvsc/client_runs.hpp"
#include "kvsc/launches.hpp"
#include "kvsc/locations.hpp"
#include "kvsc/records.hpp"
#include "kvsc/status.hpp"
