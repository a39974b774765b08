/*
 * Compares the text written for a small road with lines worked out by hand, CRLF endings included.
 */
#include "tools/datagen/road_lane_writer.h"

#include <gtest/gtest.h>

namespace {

TEST(RoadLaneWriter, HandComputedText) {
    datagen::RoadLaneText road;
    road.model = "M";
    road.points = {{"CAR", 1, -2.5f, 0}};
    road.lights = {{"WALKER", 0, 0, 0, 90}};
    // 0.125 lies exactly halfway and is expected as 0.12, not 0.13. The always-on set has its own
    // line instead of a light count and list.
    road.sets = {{false, {1}, {{1, 1, 0.125f}}}, {true, {}, {}}};
    EXPECT_EQ(datagen::road_lane_text(road),
              "ModelName : M\r\nRoadLanePointCount : 1\r\nCAR : ( 1.00, -2.50, 0.00 )\r\n"
              "RoadLaneTrafficLightCount : 1\r\nWALKER : ( 0.00, 0.00, 0.00, 90.00 )\r\nRoadLaneSetCount : 2\r\n"
              "RoadLaneSetTrafficLightCount : 1\r\n( 1 )\r\nRoadLaneCount : 1\r\n( 1, 1 ) : 0.12\r\n"
              "RoadLaneSetAlwaysOn : 1\r\nRoadLaneCount : 0\r\n");
}

}  // namespace
