// Stand-ins for the hub's AI dialogs until they are built: they
// take the props the hub passes and show nothing of their own.
import type { CatalogApp, FeedbackItem } from '../../frame';
import type { Provider } from './hub_rules';

export interface ErrorDiagnosticsModalProps {
  isOpen: boolean;
  onClose: () => void;
  app: CatalogApp;
  initialErrorText: string;
  initialCommandOrAction: string;
  recentSyncLogs: string[];
  engineType: string;
  engineVersion: string;
  sourceControl: Provider;
  workspacePath: string;
  onOpenAiAssistant?: (prompt?: string) => void;
  onTaskCreated: (taskKey: string) => void;
}

export function ErrorDiagnosticsModal(_props: ErrorDiagnosticsModalProps) {
  return null;
}

export interface SentimentDigestModalProps {
  app: CatalogApp;
  feedbacks: FeedbackItem[];
  onClose: () => void;
  onOpenAiAssistant?: (prompt?: string) => void;
}

export function SentimentDigestModal(_props: SentimentDigestModalProps) {
  return null;
}
