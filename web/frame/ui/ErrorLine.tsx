// A failure said where it happened: inside the dialog or panel whose action failed, never in an
// alert or behind the dialog.
export function ErrorLine({ text, className = '' }: { text: string | null | undefined; className?: string }) {
  if (!text) return null;
  return (
    <p role="alert" className={`whitespace-pre-wrap rounded-md border border-red-500/40 bg-red-500/10 px-3 py-2 text-sm text-red-300 ${className}`}>
      {text}
    </p>
  );
}
