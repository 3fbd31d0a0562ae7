// The intro's drawing: the splash picture, whatever the intro's state.
#include "screens/draw.h"

#include "pictures/pictures.h"

void draw_intro()
{
    blit(intro_image, back_buffer, 0, 0, 0, 0, BUFFER_WIDTH, BUFFER_HEIGHT);
}
