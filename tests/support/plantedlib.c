/* plantedlib: copied under the name of one of Zolm's libraries into the folder a program
 * under test runs in. Loading it leaves the empty file "plantedlib-loaded" in the current
 * folder, so a test sees whether the loader searched there. */
#include <fcntl.h>
#include <unistd.h>

__attribute__((constructor)) static void noteload(void) {
  const int fd = open("plantedlib-loaded", O_WRONLY | O_CREAT, 0644);
  if (fd >= 0) close(fd);
}
