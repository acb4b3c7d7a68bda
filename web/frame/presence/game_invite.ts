// A game invite is a direct message whose text starts with this prefix, followed by the
// invite's JSON. The shell's notifications and the conversation previews test the prefix only.
export const GAME_INVITE_PREFIX = 'TOVREN_INVITE:';

export function isGameInviteText(content: unknown): boolean {
  return typeof content === 'string' && content.startsWith(GAME_INVITE_PREFIX);
}
