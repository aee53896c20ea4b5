// Registration of the chart's classes with the class registry, so that
// stored forms and metadata can name them: the chart (TChart) and the
// eleven series classes. Safe to call any number of times, from any thread.
#pragma once

void RegisterChartClasses();
