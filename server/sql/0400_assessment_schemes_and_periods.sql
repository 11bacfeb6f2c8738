-- Assessment schemes with their components, the standard SBA /30 + Exams /70 scheme of every
-- school, assessment periods as administrators create them, and the term lock.

-- Row-rule and procedure helpers of the assessment tables. Each is computed once per statement
-- where a row rule uses it (`in (select ...)` or `= (select ...)`).

-- staff_school() while the school is not suspended: the school a staff member may write.
create function velmora_private.staff_write_school() returns uuid
language sql stable security definer set search_path = pg_catalog
as $$
  select s.id from public.schools s
  where s.id = velmora_private.staff_school() and s.platform_status <> 'suspended'
$$;

-- The periods whose class, subject and year the caller teaches (its teaching scopes).
create function velmora_private.scope_periods() returns setof uuid
language sql stable security definer set search_path = pg_catalog
as $$
  select p.id
  from public.teacher_assignments a
  join public.terms t on t.academic_year_id = a.academic_year_id
  join public.assessment_periods p
    on p.term_id = t.id and p.class_id = a.class_id and p.subject_id = a.subject_id
  where a.teacher_user_id = auth.uid() and a.school_id = velmora_private.staff_school()
$$;

-- The terms of the caller's school.
create function velmora_private.staff_terms() returns setof uuid
language sql stable security definer set search_path = pg_catalog
as $$
  select t.id from public.terms t join public.academic_years y on y.id = t.academic_year_id
  where y.school_id = velmora_private.staff_school()
$$;

create function velmora_private.period_school(p_period uuid) returns uuid
language sql stable security definer set search_path = pg_catalog
as $$ select school_id from public.assessment_periods where id = p_period $$;

-- Term closures: a closed term locks its marks and results.
create table public.term_closures (
  term_id uuid primary key references public.terms (id) on delete cascade,
  status text not null check (status in ('closed', 'reopened')),
  closed_at timestamptz,
  closed_by uuid references auth.users (id) on delete set null,
  reopened_at timestamptz,
  reopened_by uuid references auth.users (id) on delete set null
);

create function velmora_private.term_closed(p_term uuid) returns boolean
language sql stable security definer set search_path = pg_catalog
as $$ select exists (select from public.term_closures where term_id = p_term and status = 'closed') $$;

create function velmora_private.refuse_closed_term(p_term uuid) returns void
language plpgsql stable security definer set search_path = pg_catalog
as $$
begin
  if velmora_private.term_closed(p_term) then
    raise exception 'Approved results are locked because this term has been finalized.';
  end if;
end $$;

-- Components of a scheme. A component whose name speaks of the class score, internal assessment
-- or SBA is a class component; every other one counts as examination.
create table public.assessment_components (
  id uuid primary key default gen_random_uuid(),
  scheme_id uuid not null references public.assessment_schemes (id) on delete cascade,
  name text not null check (btrim(name) <> ''),
  max_score numeric not null check (max_score > 0),
  weight_percent numeric not null check (weight_percent > 0 and weight_percent <= 100),
  sequence_no integer not null default 1,
  created_at timestamptz not null default now()
);
create index assessment_components_scheme_idx on public.assessment_components (scheme_id, sequence_no);

create function velmora_private.is_class_component(p_name text) returns boolean
language sql immutable
as $$ select lower(coalesce(p_name, '')) ~ '(class score|internal|sba)' $$;

-- The standard scheme of a school, made when the school has none of its kind.
create function velmora_private.seed_standard_scheme(p_school uuid) returns uuid
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_scheme uuid;
begin
  select id into v_scheme from public.assessment_schemes
  where school_id = p_school and kind = 'sba_30_70' order by created_at limit 1;
  if v_scheme is not null then
    return v_scheme;
  end if;
  insert into public.assessment_schemes (school_id, name, phase, kind)
  values (p_school, 'Standard 30/70 (SBA /30 + Exams /70)', 'Basic 2–9', 'sba_30_70')
  on conflict (school_id, name) do update set kind = 'sba_30_70'
  returning id into v_scheme;
  if not exists (select from public.assessment_components where scheme_id = v_scheme) then
    insert into public.assessment_components (scheme_id, name, max_score, weight_percent, sequence_no)
    values (v_scheme, 'Class Score (SBA)', 30, 30, 1), (v_scheme, 'End-of-Term Exam', 70, 70, 2);
  end if;
  return v_scheme;
end $$;

-- Runs when the transaction that created the school commits, after registration has seeded its
-- own copy, so every school has the scheme however it was made.
create function velmora_private.schools_standard_scheme() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  if exists (select from public.schools where id = new.id) then
    perform velmora_private.seed_standard_scheme(new.id);
  end if;
  return null;
end $$;
create constraint trigger schools_standard_scheme after insert on public.schools
  deferrable initially deferred
  for each row execute function velmora_private.schools_standard_scheme();

-- Schools that existed before this migration.
do $$ begin perform velmora_private.seed_standard_scheme(id) from public.schools; end $$;

-- Periods: administrators create them one at a time; procedures change their status.
create index assessment_periods_school_idx on public.assessment_periods (school_id, term_id);
create index assessment_periods_class_idx on public.assessment_periods (class_id);

-- Why a period may not be made from these references: 'foreign' (not all of the school),
-- 'inactive' (no active class subject link), 'closed' (finalized term), or null.
create function velmora_private.period_refusal(p_school uuid, p_term uuid, p_class uuid, p_subject uuid,
                                               p_scheme uuid)
returns text
language sql stable security definer set search_path = pg_catalog
as $$
  select case
    when velmora_private.term_school(p_term) is distinct from p_school
         or not exists (select from public.classes where id = p_class and school_id = p_school)
         or not exists (select from public.subjects where id = p_subject and school_id = p_school)
         or not exists (select from public.assessment_schemes where id = p_scheme and school_id = p_school)
      then 'foreign'
    when not exists (select from public.class_subjects
                     where class_id = p_class and subject_id = p_subject and active)
      then 'inactive'
    when velmora_private.term_closed(p_term) then 'closed'
  end
$$;

create function velmora_private.assessment_periods_new() returns trigger
language plpgsql
as $$
declare
  v_refusal text := velmora_private.period_refusal(new.school_id, new.term_id, new.class_id,
                                                   new.subject_id, new.scheme_id);
begin
  if v_refusal = 'foreign' then
    raise exception 'You do not have permission to use another school''s data.' using errcode = '42501';
  elsif v_refusal = 'inactive' then
    raise exception 'Select an active subject for this class.';
  elsif v_refusal = 'closed' then
    raise exception 'Approved results are locked because this term has been finalized.';
  end if;
  if velmora_private.is_client_statement() then
    new.status := 'open';
    new.created_by := auth.uid();
    new.submitted_at := null;
    new.submitted_by := null;
    new.approved_at := null;
    new.approved_by := null;
  end if;
  return new;
end $$;
create trigger assessment_periods_new before insert on public.assessment_periods
  for each row execute function velmora_private.assessment_periods_new();

revoke all on all functions in schema velmora_private from public;
-- Used by row rules and by triggers that run as the caller.
grant execute on function velmora_private.staff_write_school(), velmora_private.scope_periods(),
  velmora_private.staff_terms(), velmora_private.period_school(uuid),
  velmora_private.period_refusal(uuid, uuid, uuid, uuid, uuid)
  to authenticated;

-- Row rules.
alter table public.term_closures enable row level security;
alter table public.assessment_components enable row level security;

create policy term_closures_read on public.term_closures for select to authenticated
  using (term_id in (select velmora_private.staff_terms()));
grant select on public.term_closures to authenticated;

drop policy if exists assessment_schemes_read on public.assessment_schemes;
create policy assessment_schemes_read on public.assessment_schemes for select to authenticated
  using (school_id = (select velmora_private.staff_school()));

create policy assessment_components_read on public.assessment_components for select to authenticated
  using (scheme_id in (select s.id from public.assessment_schemes s
                       where s.school_id = (select velmora_private.staff_school())));
grant select on public.assessment_components to authenticated;

drop policy if exists assessment_periods_read on public.assessment_periods;
create policy assessment_periods_read on public.assessment_periods for select to authenticated
  using (school_id = (select velmora_private.staff_school()) or (select velmora_private.is_operator()));
create policy assessment_periods_insert on public.assessment_periods for insert to authenticated
  with check (school_id = (select velmora_private.admin_write_school()));
grant select, insert on public.assessment_periods to authenticated;
