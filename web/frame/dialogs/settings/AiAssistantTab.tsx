// The settings dialog's assistant tab: stand-in until the tab is built. The dialog owns the
// working copy; the tab edits it through onChange.
import type { AiSettings } from '../../../devhub/ai_service';

export interface AiAssistantTabProps {
  working: AiSettings;
  onChange: (next: AiSettings) => void;
}

export function AiAssistantTab(_props: AiAssistantTabProps) {
  return <p className="text-sm text-slate-400">AI Assistant</p>;
}
