# Warnings: an interface target that every target of the tree links (the
# helpers link it for what they make). Sanitizers apply to everything built
# and linked, so they stay global.
add_library(quintrel_warnings INTERFACE)
target_compile_options(quintrel_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wformat=2 $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>
  $<$<BOOL:${QUINTREL_WERROR}>:-Werror>)
if(QUINTREL_SANITIZE)
  add_compile_options(-fsanitize=${QUINTREL_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${QUINTREL_SANITIZE})
endif()
