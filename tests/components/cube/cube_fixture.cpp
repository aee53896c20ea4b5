/*
 * Publishes the fixture cube's three collections as properties, so forms can read and write them.
 */
#include "cube_fixture.h"

namespace cube_test {

ZERVA_PUBLISHED(TTestCube, Property("Dims", &TTestCube::get_dims), Property("BaseFacts", &TTestCube::get_facts),
                Property("Aggrs", &TTestCube::get_aggrs))

}  // namespace cube_test
