/* pending.h - a header not yet written for the reference. */
int FixturePending(void);
