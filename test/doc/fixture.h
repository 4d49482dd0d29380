/* fixture.h - a header with the faults check-reference must find. */
#ifndef FIXTURE_H
#define FIXTURE_H

/**
 * @defgroup fixture A fixture module
 * @{
 */

/** @brief A record with one field undocumented. */
typedef struct FixtureRecord {
  int documented; /**< A documented field. */
  int bare;
} FixtureRecord;

/**
 * @brief Documented in full.
 * @param[in] a an argument.
 * @return a result.
 */
int FixtureWhole(int a);

/**
 * @brief An argument left out.
 * @param[in] a an argument.
 */
void FixtureArgument(int a, int b);

/**
 * @brief The result left out.
 * @param[in] a an argument.
 */
int FixtureResult(int a);

int FixtureBare(int a);

/** @} */

/* Outside every group: no page of the reference. */
int FixtureOutside(void);

#endif
