/* Preloaded into the sanitizer runs: modules stay loaded until the process ends. The GL driver is
 * loaded and unloaded by the EGL library; once unloaded, the leak checker can no longer see the
 * driver's own globals, so every block they still point to looks leaked (and the stack that made it
 * names no module to suppress). */
int dlclose(void *handle) {
    (void)handle;
    return 0;
}
