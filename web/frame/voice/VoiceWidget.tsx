// The connected-voice bar. Voice chat is not built yet, so no channel is ever connected and the
// bar renders nothing.
export interface VoiceWidgetProps {
  onOpenSettings: () => void;
  appName?: string;
}

export function VoiceWidget(_props: VoiceWidgetProps) {
  return null;
}
