// The body of a studio tab that is not built yet: its name and what the studio has loaded for it.
export function StandInTab({ title, testId, children }: { title: string; testId: string; children?: string }) {
  return (
    <div className="flex min-h-[20rem] flex-col items-center justify-center gap-2 rounded-xl border border-dashed border-border p-8 text-center" data-testid={testId}>
      <h3 className="text-lg font-bold text-white">{title}</h3>
      {children && <p className="text-sm text-slate-400">{children}</p>}
    </div>
  );
}
