/* A tiny run-time module for the module-loading tests. */
int TestModuleAnswer(void) { return 42; }
