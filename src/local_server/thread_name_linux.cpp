#include "local_server/thread_name.hpp"

#include <pthread.h>

#include <string>

namespace tovren::local_server {

void name_current_thread(std::string_view name) {
  // Linux keeps 15 bytes of a thread's name; the rest is cut off.
  pthread_setname_np(pthread_self(), std::string(name.substr(0, 15)).c_str());
}

}  // namespace tovren::local_server
