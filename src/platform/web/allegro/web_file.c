/* The browser port's file helpers: the page's memory file system, read through the C library. */
#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "web_port.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

int _al_file_isok(AL_CONST char* filename)
{
   (void)filename;
   return TRUE;
}

/* Looks up Allegro's file name in the memory file system; on failure sets Allegro's errno and returns FALSE. */
static int stat_file(AL_CONST char* filename, struct stat* s)
{
   char tmp[1024];
   if (stat(uconvert(filename, U_CURRENT, tmp, U_UTF8, sizeof tmp), s) != 0) {
      *allegro_errno = errno;
      return FALSE;
   }
   return TRUE;
}

uint64_t _al_file_size_ex(AL_CONST char* filename)
{
   struct stat s;
   return stat_file(filename, &s) ? (uint64_t)s.st_size : 0;
}

time_t _al_file_time(AL_CONST char* filename)
{
   struct stat s;
   return stat_file(filename, &s) ? s.st_mtime : 0;
}

/* The game names its files; it never lists a folder, so no search finds anything. */
int al_findfirst(AL_CONST char* pattern, struct al_ffblk* info, int attrib)
{
   (void)pattern;
   (void)attrib;
   info->ff_data = NULL;
   *allegro_errno = ENOENT;
   return -1;
}

int al_findnext(struct al_ffblk* info)
{
   (void)info;
   *allegro_errno = ENOENT;
   return -1;
}

void al_findclose(struct al_ffblk* info)
{
   (void)info;
}

uint64_t al_ffblk_get_size(struct al_ffblk* info)
{
   (void)info;
   return 0;
}

void _al_getdcwd(int drive, char* buf, int size)
{
   char tmp[1024];
   (void)drive;
   if (getcwd(tmp, sizeof tmp))
      do_uconvert(tmp, U_UTF8, buf, U_CURRENT, size);
   else
      usetc(buf, 0);
}

/* The page's file names are UTF-8, Allegro's default. */
void _al_detect_filename_encoding(void)
{
}
