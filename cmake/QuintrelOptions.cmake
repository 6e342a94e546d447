# Warnings and sanitizers, applied to every target of the tree.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wformat=2 $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>)
if(QUINTREL_WERROR)
  add_compile_options(-Werror)
endif()
if(QUINTREL_SANITIZE)
  add_compile_options(-fsanitize=${QUINTREL_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${QUINTREL_SANITIZE})
endif()
