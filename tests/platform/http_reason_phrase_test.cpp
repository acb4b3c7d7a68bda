/*
 * Pins the wording of HTTP status texts with two tables. reason_phrase gives the bare phrase, or
 * an empty string for a code it does not know. The download and relay texts put the number in
 * front of it and differ only in what they say when there is no phrase.
 */
#include <gtest/gtest.h>

#include "platform/http_client.hpp"

namespace tovren::platform::http {
namespace {

TEST(ReasonPhrase, RegisteredCodes) {
  // Codes without a phrase lie between known ones, such as 306 and 509, as well as below 100 and
  // above 599, so the lookup has to accept any int. 413 and 422 keep their older wording; a table
  // copied from a newer list would fail here.
  const struct {
    int status;
    std::string_view phrase;
  } cases[] = {
      {100, "Continue"},           {102, "Processing"},
      {103, "Early Hints"},        {200, "OK"},
      {204, "No Content"},         {207, "Multi-Status"},
      {208, "Already Reported"},   {226, "IM Used"},
      {304, "Not Modified"},       {307, "Temporary Redirect"},
      {308, "Permanent Redirect"}, {404, "Not Found"},
      {413, "Payload Too Large"},  {414, "URI Too Long"},
      {416, "Range Not Satisfiable"}, {418, "I'm a teapot"},
      {421, "Misdirected Request"}, {422, "Unprocessable Entity"},
      {423, "Locked"},             {424, "Failed Dependency"},
      {425, "Too Early"},          {426, "Upgrade Required"},
      {428, "Precondition Required"}, {429, "Too Many Requests"},
      {431, "Request Header Fields Too Large"}, {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"}, {502, "Bad Gateway"},
      {506, "Variant Also Negotiates"}, {507, "Insufficient Storage"},
      {508, "Loop Detected"},      {510, "Not Extended"},
      {511, "Network Authentication Required"},
      // Unregistered codes have no phrase.
      {0, ""}, {99, ""}, {306, ""}, {420, ""}, {499, ""}, {509, ""}, {599, ""}, {600, ""}, {-1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(reason_phrase(c.status), c.phrase) << c.status;
}

TEST(ReasonPhrase, StatusTextsWithTheirFallbacks) {
  const struct {
    int status;
    // For 420 this falls back to "<unknown status code>", while the relay text says "Error".
    std::string download;
    std::string relay;
  } cases[] = {
      {404, "404 Not Found", "404 Not Found"},
      {422, "422 Unprocessable Entity", "422 Unprocessable Entity"},
      {201, "201 Created", "201 Created"},
      {420, "420 <unknown status code>", "420 Error"},
      {499, "499 <unknown status code>", "499 Error"},
      {599, "599 <unknown status code>", "599 Error"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(download_status_text(c.status), c.download);
    EXPECT_EQ(relay_status_text(c.status), c.relay);
  }
}

}  // namespace
}  // namespace tovren::platform::http
