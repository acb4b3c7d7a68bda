// The voice engine as the shell sees it. Voice chat is not built yet: there is never a
// connected channel to leave.
export const voiceEngine = {
  async leaveChannel(): Promise<void> {},
};
