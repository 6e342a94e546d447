#include <gtest/gtest.h>
#include "tests/support/test_producer.h"
