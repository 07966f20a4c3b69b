# ONPREM_SANITIZER (cache option) builds the whole tree under one sanitizer: every library, test and tool
# of the project, the generated protocol code included, compiles and links with its flags. Empty (the
# default) adds nothing, so the Release tree of `make build` and `make test` is not touched.
#
#   address  AddressSanitizer with LeakSanitizer and the undefined-behaviour checks. Undefined behaviour
#            does not recover: the first one ends the process, so it fails its test instead of being a
#            line nobody reads in a passing run. The null-pointer checks are left out: under them g++ 12
#            no longer compares the addresses of two variables in a constant expression, which the
#            record codec's compile-time table checks do; a null dereference still stops the process as
#            AddressSanitizer's SEGV report.
#   thread   ThreadSanitizer. The Debian libraries underneath (gRPC, abseil, protobuf, ...) are not
#            instrumented; scripts/sanitizers/ holds what is suppressed for them. Boost.Asio's handler
#            code has standalone fences, which the tool does not model and g++ warns of in every unit
#            that includes it: that warning is off here.
#
# Frame pointers and line tables (-g1) make the reports' stacks readable at little cost in memory. The
# instrumentation blinds g++ 12's flow analysis, which then warns of uninitialised reads and overlapping
# copies inside the standard library, and under AddressSanitizer of truncated formats of values whose
# range the plain build proves; those warnings stay on there.
set(ONPREM_SANITIZER "" CACHE STRING "Sanitizer of the whole tree: address, thread or empty")
set_property(CACHE ONPREM_SANITIZER PROPERTY STRINGS "" address thread)

if(ONPREM_SANITIZER STREQUAL "address")
  set(onprem_sanitizer_flags -fsanitize=address,undefined -fno-sanitize=null,nonnull-attribute,returns-nonnull-attribute
                             -fno-sanitize-recover=undefined)
  set(onprem_sanitizer_warnings -Wno-format-truncation)
elseif(ONPREM_SANITIZER STREQUAL "thread")
  set(onprem_sanitizer_flags -fsanitize=thread)
  set(onprem_sanitizer_warnings -Wno-tsan)
elseif(NOT ONPREM_SANITIZER STREQUAL "")
  message(FATAL_ERROR "ONPREM_SANITIZER is \"${ONPREM_SANITIZER}\"; it takes address, thread or nothing")
endif()

if(onprem_sanitizer_flags)
  add_compile_options(${onprem_sanitizer_flags} -fno-omit-frame-pointer -g1 -Wno-maybe-uninitialized -Wno-restrict
                      ${onprem_sanitizer_warnings})
  add_link_options(${onprem_sanitizer_flags})
endif()
